#pragma once
// Editor windows opened as the shell opens them on a desktop whose tiling window manager
// gives each its tile, and a wait until the tiles have settled.

#include "app/editor/window/EditorWindow.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/TiledWindows.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vorlix::test {

struct EditorsInTiles : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};

    // An editor of a picture of four quadrants, shown as the shell shows one.
    std::unique_ptr<EditorWindow> openEditor(QSize picture = {1600, 1000})
    {
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(test::admitted(pngOf(FixtureWindow::quadrants(picture))), "png", 1.0, "Aggiungi");
        auto window = std::make_unique<EditorWindow>(std::move(document), settings, host,
                                                     [](ProjectDocument&, auto done) { done(std::nullopt); });
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }

    // Until every window has stopped changing size for a moment, at the size the window
    // manager gave it: on a busy machine i3 may still be tiling when the sizes first hold.
    static bool settled(const std::vector<EditorWindow*>& windows)
    {
        std::vector<QSize> before;
        return waitUntil([&] {
            std::vector<QSize> now;
            for (const EditorWindow* window : windows)
                now.push_back(window->windowHandle() && window->windowHandle()->isExposed() &&
                                      laidOutForItsSize(*window)
                                  ? window->size()
                                  : QSize());
            processEventsFor(std::chrono::milliseconds(300));
            const bool same = now == before && std::ranges::find(now, QSize()) == now.end();
            before = now;
            return same;
        });
    }
};

} // namespace vorlix::test
