#pragma once
// A menu host for tests: the history shots, thumbnails and states the test gives it, the
// capabilities of its fake screen source, and a record of the commands, projects and quits
// the menus ask for. Its update item is a plain "Aggiornato" unless the test gives one.

#include "app/shell/menus/MenuHost.h"
#include "platform/FakeScreenSource.h"
#include "support/TestClipboard.h"

#include <QImage>
#include <QMenu>

#include <functional>
#include <vector>

namespace vorlix::test {

struct RecordingMenuHost final : MenuHost {
    // The history's shots, newest first, and their thumbnails (none by default).
    std::vector<HistoryEntry> shots;
    std::function<QImage(const HistoryEntry&, int maxPixelSize)> thumbnails;
    std::function<void(QMenu&)> updateItem;
    bool lastArea = false;
    bool pinnedImages = false;
    // The session's screens; every capability unless the test takes some away.
    FakeScreenSource screens;

    std::vector<AppCommand> performed;
    int shotsLimitAsked = 0;
    QStringList openedProjects;
    int quits = 0;

    void perform(const AppCommand& command) override { performed.push_back(command); }
    std::vector<HistoryEntry> recentShots(int limit) override
    {
        shotsLimitAsked = limit;
        return {shots.begin(), shots.begin() + std::min<std::ptrdiff_t>(limit, std::ssize(shots))};
    }
    // At once.
    void thumbnail(const HistoryEntry& entry, int maxPixelSize, QObject*, ThumbnailCompletion done) override
    {
        done(thumbnails ? thumbnails(entry, maxPixelSize) : QImage());
    }
    void addUpdateItem(QMenu& menu) override
    {
        if (updateItem)
            updateItem(menu);
        else
            menu.addAction(QStringLiteral("Aggiornato"));
    }
    bool hasLastArea() override { return lastArea; }
    bool hasPinnedImages() override { return pinnedImages; }
    ScreenCapabilities capabilities() const override { return screens.capabilities(); }
    Pasteboard::Clipboard& clipboard() override { return test::clipboard(); }
    void openRecentProject(const QString& path) override { openedProjects << path; }
    void quit() override { ++quits; }
};

} // namespace vorlix::test
