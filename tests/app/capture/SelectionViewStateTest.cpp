/*
 * Checks the geometry SelectionViewState works out with no widget involved. In area mode,
 * selection() spans the press and the current point. In fixed mode it centres a pixel size on the
 * pointer and keeps it on the screen. windowAt() and hoveredWindow() search the window list front
 * to back.
 */
#include "app/capture/SelectionViewState.h"

#include <gtest/gtest.h>

using namespace vorlix;

namespace {

// An 800 × 600 point screen; at scale 2 it holds 1600 × 1200 pixels.
SelectionViewState screenOf(SelectionMode mode, double scale = 1)
{
    SelectionViewState state;
    state.size = QSizeF(800, 600);
    state.scale = scale;
    state.mode = mode;
    return state;
}

} // namespace

TEST(SelectionViewState, DraggedRectangleRunsBetweenThePressAndItsFarEnd)
{
    SelectionViewState state = screenOf(SelectionMode::area());
    EXPECT_FALSE(state.selection());
    state.start = QPointF(300, 200);
    state.current = QPointF(100, 250);
    // Press (300, 200) and far end (100, 250) are normalised: x runs 100..300 and y runs 200..250.
    EXPECT_EQ(state.selection(), QRectF(100, 200, 200, 50));
    state.current = state.start;
    EXPECT_EQ(state.selection(), QRectF(300, 200, 0, 0)) << "a click is an empty rectangle at its point";
}

TEST(SelectionViewState, ExactFixedSizeFollowsThePointerAndStaysOnTheScreen)
{
    SelectionViewState state = screenOf(SelectionMode::fixed({.width = 200, .height = 100}), 2);
    EXPECT_FALSE(state.selection()) << "no pointer, no frame";
    state.mouse = QPointF(799, 599);
    // 200 × 100 pixels at scale 2 is 100 × 50 points. Centred on (799, 599) it would cross the
    // edges, so it is pushed back to 800 − 100 = 700 and 600 − 50 = 550.
    EXPECT_EQ(state.selection(), QRectF(700, 550, 100, 50));

    state.mode = SelectionMode::fixed({.width = 2000, .height = 100});
    // 2000 pixels at scale 2 is 1000 points, wider than the 800 point screen, so no frame is
    // given.
    EXPECT_FALSE(state.selection()) << "larger than the screen's 1600 pixels";
}

TEST(SelectionViewState, WindowsAreFoundFrontToBackOnlyWhenTheModePicksWindows)
{
    SelectionViewState state = screenOf(SelectionMode::window());
    state.windows = {{.id = 1, .rect = QRectF(0, 0, 100, 100)}, {.id = 2, .rect = QRectF(50, 50, 200, 200)}};
    // (60, 60) lies in both windows; the first one in the list wins.
    EXPECT_EQ(state.windowAt(QPointF(60, 60))->id, 1u);
    EXPECT_EQ(state.windowAt(QPointF(100, 60))->id, 2u) << "a right edge lies outside";
    EXPECT_FALSE(state.windowAt(QPointF(300, 300)));

    state.mouse = QPointF(60, 60);
    state.chosen = {1};
    EXPECT_FALSE(state.hoveredWindow()) << "a picked window is drawn as picked only";

    // One of ours in front hides the window behind it and is not picked itself.
    state.windows.insert(state.windows.begin(), {.id = 3, .rect = QRectF(40, 40, 30, 30), .ours = true});
    state.chosen.clear();
    // Window 3 spans 40..70, so (60, 60) hits it and the search stops there with nothing.
    EXPECT_FALSE(state.windowAt(QPointF(60, 60)));
    EXPECT_FALSE(state.hoveredWindow());
    EXPECT_EQ(state.windowAt(QPointF(30, 30))->id, 1u);

    state.mode = SelectionMode::area();
    // Outside the window-picking modes no window is found even where one lies.
    EXPECT_FALSE(state.windowAt(QPointF(30, 30)));
}
