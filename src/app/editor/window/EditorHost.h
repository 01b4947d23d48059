#pragma once
// What an editor window asks of the application around it: its menu bar, captures and
// history shots for its document, what the session allows the captures, pins, the file chooser for pictures to add, and the
// clipboard, colour ring and palette dialog that every window shares. The application shell
// implements it once; every editor window is made with it, and tests give a window one
// that records what it is asked.

#include "app/support/PinnedPicture.h"
#include "platform/ScreenCapabilities.h"

#include <QFuture>
#include <QImage>
#include <QSize>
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
class PaletteEditor;
class ProjectDocument;
class RadialColorMenu;

namespace Pasteboard {
class Clipboard;
}

class EditorHost {
public:
    // The window's menu bar, made as the window is built; null for none.
    virtual QMenuBar* menuBar(EditorWindow& editor) = 0;

    // Captures an area, or windows, and adds the shots to `document` as panels
    // ("Aggiungi nuovo scatto", "Scatto di una finestra").
    virtual void captureArea(ProjectDocument& document) = 0;
    virtual void captureWindows(ProjectDocument& document) = 0;
    // What the session lets the captures do.
    virtual ScreenCapabilities capabilities() const = 0;

    // The density recorded for a history shot, by its file's path; nothing when unknown.
    virtual std::optional<double> shotPixelsPerPoint(const QString& path) = 0;
    // Tells the user a recent shot's file is gone.
    virtual void showShotMissing() = 0;
    // Fills the "Scatto recente" submenu; its items call `addShot` with the shot's path.
    virtual void fillRecentShots(QMenu& menu, std::function<void(const QString& path)> addShot) = 0;

    // Opens a pin window titled `title` for a picture of `pixelSize`, which shows the
    // picture once `picture` has made it; when it makes none, the pin beeps and closes.
    virtual void pin(QSize pixelSize, double pixelsPerPoint, const QString& title,
                     QFuture<std::optional<PinnedPicture>> picture) = 0;

    // Asks for image files to add, window-modal on `window`, and gives the chosen paths,
    // in order, to `done`.
    virtual void chooseImagesToAdd(QWidget* window, std::function<void(const QStringList& paths)> done) = 0;

    // The ring of palette colours a right click on a canvas opens; one ring is shown at a
    // time, whichever window asked for it.
    virtual RadialColorMenu& colorMenu() = 0;
    // Where a colour of the palette is changed; one dialog for every window.
    virtual PaletteEditor& paletteEditor() = 0;
    // The program's clipboard, which every window copies to and pastes from.
    virtual Pasteboard::Clipboard& clipboard() = 0;

protected:
    ~EditorHost() = default;
};

} // namespace vorlix
