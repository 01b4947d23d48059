// Five editors side by side under a tiling window manager (i3) on a laptop's 1366 × 768
// screen: tiles of about 269 points, narrower than an editor's own minimum width. Each
// bar shows its controls apart and within the tile, with the tools in "Altri" and the
// actions that do not fit in "Azioni", and "Trascina" is dragged out of that menu onto
// another editor as it is out of its button.

#include "EditorsInTiles.h"
#include "ToolbarFaults.h"
#include "app/editor/canvas/CanvasView.h"
#include "support/ShownMenus.h"
#include "support/desktop/TiledWindows.h"

#include <QMenu>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

QStringList at(QPoint p) { return {QString::number(p.x()), QString::number(p.y())}; }

} // namespace

TEST_F(EditorsInTiles, FiveSideBySideKeepEveryBarWholeAndTrascinaDragsFromItsMenu)
{
    std::vector<std::unique_ptr<EditorWindow>> editors;
    std::vector<EditorWindow*> shown;
    for (int i = 0; i < 5; ++i)
        shown.push_back(editors.emplace_back(openEditor({800, 500})).get());
    ASSERT_TRUE(settled(shown));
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
