// Editor windows under a tiling window manager (i3 at 1920 × 1080), which gives each window
// its tile whatever size it asks for: one editor, then two side by side, then one again.
// Each is laid out for its tile with nothing black, every button of its bar in the window
// (tools that do not fit in "Altri"), and its whole picture in view as large as it opens,
// until the person zooms.

#include "EditorsInTiles.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/window/EditorToolbar.h"
#include "app/editor/window/ToolButton.h"
#include "core/document/DocumentAnnotations.h"
#include "support/desktop/TiledWindows.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Laid out for the tile, nothing black, every shown button of the bar within the tile, and
// the tools that do not fit behind "Altri".
testing::AssertionResult wholeInItsTile(EditorWindow& window)
{
    const std::optional<QSize> tile = serverSize(window);
    if (tile != window.size())
        return testing::AssertionFailure()
               << "laid out for " << window.width() << " × " << window.height() << " in a tile of "
               << (tile ? tile->width() : -1) << " × " << (tile ? tile->height() : -1);
    if (const int black = blackSquaresUnder(window); black != 0)
        return testing::AssertionFailure() << black << " black squares";
    EditorToolbar& bar = window.toolbar();
    for (const ToolButton* button : bar.allButtons()) {
        if (!button->isVisible())
            continue;
        const QRect place(button->mapTo(&window, QPoint()), button->size());
        if (!QRect(QPoint(), *tile).contains(place))
            return testing::AssertionFailure() << button->accessibleName().toStdString() << " at " << place.x() << "+"
                                               << place.width() << " is cut";
    }
    for (const BarAction action : allEnumerators<BarAction>())
        if (!bar.actionButton(action)->isVisible())
            return testing::AssertionFailure() << "an action button is hidden";
    if (!bar.hiddenTools().empty() && !bar.moreButton()->isVisible())
        return testing::AssertionFailure() << "tools are hidden without Altri";
    return testing::AssertionSuccess();
}

// The whole picture in view, filling the viewport's width (less the room beside it) or its
// height.
testing::AssertionResult pictureFitted(EditorWindow& window)
{
    CanvasView& canvas = window.canvas();
    const Rect bounds = canvasBounds(window.document().model());
    if (!canvas.visibleRect().contains(bounds) || canvas.horizontalScrollBar()->isVisible() ||
        canvas.verticalScrollBar()->isVisible())
        return testing::AssertionFailure() << "the picture is not whole in view at " << canvas.magnification();
    const QSizeF shown = QSizeF(bounds.size.width, bounds.size.height) * canvas.magnification();
    const QSize viewport = canvas.contentsRect().size();
    if (shown.width() < viewport.width() - 56 - 1 && shown.height() < viewport.height() - 1)
        return testing::AssertionFailure() << "shown at " << shown.width() << " × " << shown.height() << " in "
                                           << viewport.width() << " × " << viewport.height();
    return testing::AssertionSuccess();
}

} // namespace

TEST_F(EditorsInTiles, EachEditorTakesItsTileAndFitsItsPicture)
{
    const std::unique_ptr<EditorWindow> first = openEditor();
    ASSERT_TRUE(settled({first.get()}));
    EXPECT_GT(first->width(), 1900) << "the first editor has the whole screen";
    EXPECT_TRUE(wholeInItsTile(*first));
    EXPECT_TRUE(pictureFitted(*first));

    std::unique_ptr<EditorWindow> second = openEditor();
    ASSERT_TRUE(settled({first.get(), second.get()}));
    for (EditorWindow* window : {first.get(), second.get()}) {
        SCOPED_TRACE(window == first.get() ? "first" : "second");
        EXPECT_LT(window->width(), 1000) << "side by side";
        EXPECT_TRUE(wholeInItsTile(*window));
        EXPECT_TRUE(pictureFitted(*window));
        EXPECT_FALSE(window->toolbar().hiddenTools().empty()) << "a narrow bar folds tools into Altri";
    }

    // A zoom the person chose stays as the tile changes.
    first->zoomIn();
    const double chosen = first->canvas().magnification();
    second.reset();
    ASSERT_TRUE(waitUntil([&] { return first->width() > 1900; })) << "the first editor takes the screen again";
    ASSERT_TRUE(settled({first.get()}));
    EXPECT_TRUE(wholeInItsTile(*first));
    EXPECT_TRUE(first->toolbar().hiddenTools().empty()) << "and its tools back";
    EXPECT_EQ(first->canvas().magnification(), chosen);
}
