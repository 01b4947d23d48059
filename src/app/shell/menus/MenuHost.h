#pragma once
// What the tray menu and the menu bar ask of the application around them: to run a
// command, the newest history shots, the update item, whether there is an area to capture
// again or a pin open, what the session allows, the program's clipboard, a recent project
// opened, and the quit. The application shell
// implements it once; the menus' tests give them one that records what is asked.

#include "app/support/AppCommand.h"
#include "core/formats/HistoryEntry.h"
#include "core/formats/HistoryStore.h"
#include "platform/ScreenCapabilities.h"

#include <QString>

#include <vector>

class QMenu;
class QObject;

namespace vorlix {

namespace Pasteboard {
class Clipboard;
}

class MenuHost {
public:
    // Runs a command chosen in a menu.
    virtual void perform(const AppCommand& command) = 0;

    // The newest history shots (at most `limit`), newest first.
    virtual std::vector<HistoryEntry> recentShots(int limit) = 0;
    // Hands a shot's thumbnail, whose longer side is at most `maxPixelSize`, to `done` on
    // the interface thread, at once or once made on a worker thread; null when unreadable.
    // Not at all once `receiver` is gone.
    virtual void thumbnail(const HistoryEntry& entry, int maxPixelSize, QObject* receiver,
                           ThumbnailCompletion done) = 0;
    // Appends the update item, which keeps itself current.
    virtual void addUpdateItem(QMenu& menu) = 0;

    // An area captured through the overlay, to capture again.
    virtual bool hasLastArea() = 0;
    // A pinned image open.
    virtual bool hasPinnedImages() = 0;
    // What the session lets the captures and hot keys do.
    virtual ScreenCapabilities capabilities() const = 0;
    // The program's clipboard, whose content says whether a picture may be opened from it.
    virtual Pasteboard::Clipboard& clipboard() = 0;

    // Opens a file of the recent projects, as any file the program is asked to open.
    virtual void openRecentProject(const QString& path) = 0;
    // Quits as a person asks for it ("Esci"): every window is asked to close first.
    virtual void quit() = 0;

protected:
    ~MenuHost() = default;
};

} // namespace vorlix
