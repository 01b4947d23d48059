#pragma once
// What the command centre asks of the application around it: windows, forms, choosers,
// alerts and the desktop's folders. The application shell implements it once; the command
// centre's tests give it one that records what is asked.

#include "app/capture/CapturedShot.h"
#include "app/shell/commands/CommandAlert.h"
#include "core/formats/CaptureSize.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace vorlix {

class ProjectDocument;

class CommandHost {
public:
    // Shows the alert; `answered` gets the index of the button pressed.
    virtual void showAlert(const CommandAlert& alert, std::function<void(int)> answered) = 0;

    // The program becomes a regular application, before a window of its own shows.
    virtual void showAsRegularApp() = 0;
    // A new document in an editor window of its own.
    virtual void showEditor(std::unique_ptr<ProjectDocument> document) = 0;
    // The quick preview of a shot taken at `date`.
    virtual void showQuickPreview(const CapturedShot& shot, const QDateTime& date) = 0;
    virtual void showSettings() = 0;
    // The set of history shots may have changed: whatever lists them is made again.
    virtual void historyChanged() = 0;
    // A capture is over: memory it used can go back.
    virtual void workEnded() = 0;

    // The fixed-size form, started at `first`; `chosen` gets the size and whether it is to
    // be kept among the favourites.
    virtual void askFixedSize(const CaptureSize& first,
                              std::function<void(const CaptureSize& size, bool favourite)> chosen) = 0;
    // Whether a fixed size fits on some screen in pixels.
    virtual bool fitsSomeScreen(const CaptureSize& size) = 0;
    // The image files chosen to open, in order; empty when the choice was cancelled.
    virtual QStringList chooseImageFiles() = 0;
    // The project package chosen to open; empty when the choice was cancelled.
    virtual QString chooseProject() = 0;
    // Opens a folder in the desktop's file manager; when none answers, an alert on `window`
    // (or on none) says so.
    virtual void openFolder(const QString& folder, QWidget* window) = 0;

    // The pinned images' commands.
    virtual void unlockPinnedWindows() = 0;
    virtual void closePinnedWindows() = 0;

protected:
    ~CommandHost() = default;
};

} // namespace vorlix
