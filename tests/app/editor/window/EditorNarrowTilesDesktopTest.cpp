// Five editors side by side under a tiling window manager (i3) on a laptop's 1366 × 768
// screen: tiles of about 269 points, narrower than an editor's own minimum width. Each
// bar shows its controls apart and within the tile, with the tools in "Altri" and the
// actions that do not fit in "Azioni", and "Trascina" is dragged out of that menu onto
// another editor as it is out of its button.

#include "ToolbarFaults.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "support/ImageFixtures.h"
#include "support/RecordingEditorHost.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/TiledWindows.h"

#include <QApplication>
#include <QMenu>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct EditorsInNarrowTiles : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};

    std::unique_ptr<EditorWindow> openEditor()
    {
        auto document = std::make_unique<ProjectDocument>(settings);
        EXPECT_TRUE(document->addImage(pngOf(FixtureWindow::quadrants({800, 500})), "png", 1.0, "Aggiungi"));
        auto window = std::make_unique<EditorWindow>(std::move(document), settings, host,
                                                     [](ProjectDocument&, auto done) { done(std::nullopt); });
        window->show();
        return window;
    }

    // Until every window has stopped changing size for a moment.
    static bool settled(const std::vector<std::unique_ptr<EditorWindow>>& windows)
    {
        std::vector<QSize> before;
        return waitUntil([&] {
            std::vector<QSize> now;
            for (const auto& window : windows)
                now.push_back(window->windowHandle() && window->windowHandle()->isExposed() ? window->size() : QSize());
            processEventsFor(std::chrono::milliseconds(300));
            const bool same = now == before && std::ranges::find(now, QSize()) == now.end();
            before = now;
            return same;
        });
    }

    static QMenu* shownMenu()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                return menu;
        return nullptr;
    }
};

QStringList at(QPoint p) { return {QString::number(p.x()), QString::number(p.y())}; }

} // namespace

TEST_F(EditorsInNarrowTiles, EveryBarIsWholeAndTrascinaDragsFromItsMenu)
{
    std::vector<std::unique_ptr<EditorWindow>> editors;
    for (int i = 0; i < 5; ++i)
        editors.push_back(openEditor());
    ASSERT_TRUE(settled(editors));
    for (const auto& editor : editors) {
        SCOPED_TRACE(editor->width());
        EXPECT_LT(editor->width(), 300) << "five tiles side by side";
        EXPECT_TRUE(laidOutForItsSize(*editor));
        const QStringList faults = barFaults(*editor);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        EXPECT_TRUE(editor->toolbar().actionsMenuButton()->isVisible());
    }

    // "Trascina" out of the first editor's "Azioni" onto the last editor's picture, which
    // takes the image as a panel of its own.
    EditorWindow& source = *editors.front();
    EditorWindow& target = *editors.back();
    ASSERT_FALSE(source.toolbar().actionButton(BarAction::drag)->isVisible());
    const ToolButton* actions = source.toolbar().actionsMenuButton();
    const QPoint button = actions->mapToGlobal(actions->rect().center());
    ASSERT_TRUE(movePointer(button.x(), button.y()) && click());
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = shownMenu()) != nullptr; }));
    QAction* drag = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Trascina"))
            drag = action;
    ASSERT_TRUE(drag);
    const QPoint from = menu->mapToGlobal(menu->actionGeometry(drag).center());
    const QPoint to = target.canvas().viewport()->mapToGlobal(target.canvas().viewport()->rect().center());
    const QStringList gesture = QStringList{"mousemove"} + at(from) + QStringList{"mousedown", "1", "sleep", "0.3"} +
                                QStringList{"mousemove"} + at(from + QPoint(0, 20)) + QStringList{"sleep", "0.3"} +
                                QStringList{"mousemove"} + at((from + to) / 2) + QStringList{"sleep", "0.3"} +
                                QStringList{"mousemove"} + at(to) + QStringList{"sleep", "0.3", "mouseup", "1"};
    ASSERT_EQ(runTool(QStringLiteral("xdotool"), gesture, std::chrono::seconds(10)).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return target.document().model().panels.size() == 2; }))
        << "the dragged image did not arrive";
    EXPECT_EQ(source.document().model().panels.size(), 1u);
}
