#pragma once
// What the settings window asks of the rest of the program: showing itself as a regular
// application, the history folder and its shots, the projects folder, the update check,
// the form for a new favourite size, the palette's colour dialog, the global hot keys and
// what the session allows them.
// Declared here, beside the window, and answered once by the shell above it, so the
// settings never reach up into the shell; tests answer with a fake. Main thread only.

#include "core/formats/CaptureSize.h"
#include "core/formats/HotkeyConfiguration.h"
#include "core/formats/UpdateInfo.h"
#include "platform/ScreenCapabilities.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>

class QWidget;

namespace vorlix {

class HotkeyCenter;
class PaletteEditor;

class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // Before the settings window is shown.
    virtual void showAsRegularApp() = 0;

    // ---- Shots and folders
    // The folder the history of shots is kept in now.
    virtual QString historyFolder() = 0;
    // A new history folder, or back to the default one with nothing; false when it
    // cannot be kept.
    virtual bool setHistoryFolder(const std::optional<QString>& folder) = 0;
    // Creates the history folder when needed and opens it in the file manager; when none
    // answers, an alert on `window` says so.
    virtual void showHistoryFolder(QWidget* window) = 0;
    // Deletes every shot of the history, and nothing else in its folder; throws
    // HistoryError when that fails.
    virtual void clearHistory() = 0;
    // Asks, on `window`, where to create the projects folder; `done` gets the folder, or
    // nothing when cancelled or failed.
    virtual void createProjectsFolder(QWidget* window, std::function<void(std::optional<QString>)> done) = 0;
    // Opens a folder in the desktop's file manager; when none answers, an alert on `window`
    // says so.
    virtual void openFolder(const QString& folder, QWidget* window) = 0;

    // ---- Updates
    virtual void checkForUpdates() = 0;
    virtual UpdateStatus updateStatus() const = 0;

    // ---- Favourite capture sizes
    // The form for a new favourite, started at `size`, on `window`; `done` gets the
    // confirmed size.
    virtual void askNewCaptureSize(const CaptureSize& size, QWidget* window,
                                   std::function<void(const CaptureSize&)> done) = 0;

    // ---- Palette
    // Where a colour of the palette is changed, the same dialog the editor windows use.
    virtual PaletteEditor& paletteEditor() = 0;

    // ---- Global hot keys
    // The centre the hot keys are registered with.
    virtual HotkeyCenter& hotkeys() = 0;
    // Registers every stored hot key again; the actions whose key could not be registered.
    virtual std::set<HotkeyAction> applyHotkeys() = 0;
    // What the session lets the hot keys and the captures they run do.
    virtual ScreenCapabilities capabilities() const = 0;
};

} // namespace vorlix
