#pragma once
// What an editor window asks of the application around it: its menu bar, captures and
// history shots for its document, pins and the file chooser for pictures to add. The
// application shell implements it once; every editor window is made with it, and tests
// give a window one that records what it is asked.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QImage;
class QMenu;
class QMenuBar;
class QWidget;

namespace vorlix {

class EditorWindow;
class ProjectDocument;

class EditorHost {
public:
    // The window's menu bar, made as the window is built; null for none.
    virtual QMenuBar* menuBar(EditorWindow& editor) = 0;

    // Captures an area, or windows, and adds the shots to `document` as panels
    // ("Aggiungi nuovo scatto", "Scatto di una finestra").
    virtual void captureArea(ProjectDocument& document) = 0;
    virtual void captureWindows(ProjectDocument& document) = 0;

    // The density recorded for a history shot, by its file's path; nothing when unknown.
    virtual std::optional<double> shotPixelsPerPoint(const QString& path) = 0;
    // Tells the user a recent shot's file is gone.
    virtual void showShotMissing() = 0;
    // Fills the "Scatto recente" submenu; its items call `addShot` with the shot's path.
    virtual void fillRecentShots(QMenu& menu, std::function<void(const QString& path)> addShot) = 0;

    // Opens a pin window on the picture, titled `title`.
    virtual void pin(const QImage& image, double pixelsPerPoint, const QString& title) = 0;

    // Asks for image files to add, window-modal on `window`, and gives the chosen paths,
    // in order, to `done`.
    virtual void chooseImagesToAdd(QWidget* window, std::function<void(const QStringList& paths)> done) = 0;

protected:
    ~EditorHost() = default;
};

} // namespace vorlix
