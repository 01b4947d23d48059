/*
 * Tests the pure sizing arithmetic for editor windows. EditorWindowSizing::opening takes the
 * available screen area, the chrome's size, the canvas size, a preferred width and optionally a
 * column height, and returns a magnification and content size. openingMagnification redoes the
 * magnification for a viewport the window manager chose. centred places a window by its frame.
 * EditorZoom's steps, fit and the preferred width are checked at the end.
 */
#include "app/editor/window/EditorWindowSizing.h"

#include <gtest/gtest.h>

using namespace vorlix;

TEST(EditorWindowSizing, SmallCanvasOpensAtOneInAWindowOfThePreferredWidth)
{
    // The canvas plus 56 of side room is only 456 × 200, so the 900 preferred width and the 300
    // floor decide the size while magnification stays 1.
    const EditorWindowSizing::Opening opening =
        EditorWindowSizing::opening(QRectF(0, 0, 1920, 1050), QSizeF(0, 80), QSizeF(400, 200), 900);
    EXPECT_EQ(opening.magnification, 1);
    EXPECT_EQ(opening.contentSize, QSizeF(900, 300)) << "at least the preferred width and 300 high";
}

TEST(EditorWindowSizing, LargeCanvasShrinksToTheScreenLessItsMarginsButNotBelowTheMinimum)
{
    // 1920 × 1080 less 30 a side is 1860 × 1020; less the chrome's 80 in height, 940 for 2880.
    const EditorWindowSizing::Opening opening =
        EditorWindowSizing::opening(QRectF(0, 0, 1920, 1080), QSizeF(0, 80), QSizeF(5120, 2880), 900);
    EXPECT_DOUBLE_EQ(opening.magnification, 940.0 / 2880);
    EXPECT_DOUBLE_EQ(opening.contentSize.height(), 940);
    EXPECT_DOUBLE_EQ(opening.contentSize.width(), 5120 * 940.0 / 2880 + 56);

    // Even at EditorZoom::minimum this canvas overflows both ways, so the content is capped at the
    // 1860 × 940 the screen leaves.
    const EditorWindowSizing::Opening huge =
        EditorWindowSizing::opening(QRectF(0, 0, 1920, 1080), QSizeF(0, 80), QSizeF(100000, 100000), 900);
    EXPECT_EQ(huge.magnification, EditorZoom::minimum);
    EXPECT_EQ(huge.contentSize.width(), 1860) << "never wider than the screen allows";
    EXPECT_EQ(huge.contentSize.height(), 940) << "nor taller";

    // A long scrolling capture, 2000 high even at the smallest magnification.
    const EditorWindowSizing::Opening page =
        EditorWindowSizing::opening(QRectF(0, 0, 1920, 1080), QSizeF(0, 80), QSizeF(5120, 40000), 900);
    EXPECT_EQ(page.magnification, EditorZoom::minimum);
    EXPECT_EQ(page.contentSize.height(), 940);
}

TEST(EditorWindowSizing, TheViewportMakesRoomForTheTallestColumnAsFarAsTheScreenAllows)
{
    struct Case {
        const char* name;
        QRectF available;
        QSizeF canvas;
        double column;
        double height;
    };
    // The chrome is 80 high: the area less its margins and the chrome leaves 940 on 1080
    // lines and 628 on 768.
    const Case cases[] = {
        {"a low picture grows to the column", QRectF(0, 0, 1920, 1080), QSizeF(650, 325), 560, 560},
        {"a tall picture needs no more", QRectF(0, 0, 1920, 1080), QSizeF(650, 700), 560, 700},
        {"a short screen caps the column", QRectF(0, 0, 1366, 768), QSizeF(650, 325), 700, 628},
        {"but never the floor", QRectF(0, 0, 800, 400), QSizeF(650, 100), 700, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditorWindowSizing::Opening opening =
            EditorWindowSizing::opening(c.available, QSizeF(0, 80), c.canvas, 900, c.column);
        EXPECT_DOUBLE_EQ(opening.contentSize.height(), c.height);
    }
}

TEST(EditorWindowSizing, AViewportTheWindowManagerChoseShowsThePictureAsAnOpeningWould)
{
    struct Case {
        const char* name;
        QSizeF viewport;
        QSizeF canvas;
        double magnification;
    };
    const Case cases[] = {
        {"room to spare keeps 1", QSizeF(1860, 940), QSizeF(800, 600), 1},
        {"a half tile shrinks a wide picture, room beside it", QSizeF(898, 940), QSizeF(1600, 1000), 842.0 / 1600},
        {"a low tile shrinks a tall one", QSizeF(1860, 430), QSizeF(800, 1000), 0.43},
        {"a sliver never below the minimum", QSizeF(60, 40), QSizeF(5000, 5000), EditorZoom::minimum},
        {"an empty canvas", QSizeF(898, 940), QSizeF(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(EditorWindowSizing::openingMagnification(c.viewport, c.canvas), c.magnification);
    }
}

TEST(EditorWindowSizing, TheFrameNotTheClientIsCentred)
{
    struct Case {
        const char* name;
        QRect available;
        QSize size;
        QMargins frame;
        QRect placed;
    };
    const Case cases[] = {
        // The frame, 1414 × 427, has its centre at the screen's: (253 + 707, 326 + 213.5).
        {"title bar and borders", QRect(0, 0, 1920, 1080), QSize(1412, 406), QMargins(1, 20, 1, 1),
         QRect(254, 346, 1412, 406)},
        {"no frame", QRect(0, 0, 1920, 1080), QSize(1000, 600), QMargins(), QRect(460, 240, 1000, 600)},
        {"a panel above", QRect(0, 30, 1366, 738), QSize(900, 500), QMargins(2, 24, 2, 2),
         QRect(231 + 2, 30 + 106 + 24, 900, 500)},
        {"larger than the area keeps its title bar in view", QRect(0, 0, 800, 600), QSize(900, 700),
         QMargins(1, 20, 1, 1), QRect(1, 20, 900, 700)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorWindowSizing::centred(c.available, c.size, c.frame), c.placed);
    }
}

TEST(EditorZoom, StepsAreClampedAndFitCanEnlarge)
{
    struct Case {
        double (*zoom)(double);
        double from, to;
    };
    // Each step multiplies by 1.25 in or 0.8 out and is clamped to the range 0.05 to 8, so 7.9 ×
    // 1.25 = 9.875 gives 8.
    const Case cases[] = {
        {EditorZoom::zoomedIn, 1, 1.25},     {EditorZoom::zoomedIn, 8, 8},   {EditorZoom::zoomedOut, 1, 0.8},
        {EditorZoom::zoomedOut, 0.05, 0.05}, {EditorZoom::zoomedIn, 7.9, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_DOUBLE_EQ(c.zoom(c.from), c.to);
    }
    // toFit takes the smaller of the two ratios, 800 / 200 = 4 against 600 / 100 = 6, and it may
    // go above 1.
    EXPECT_DOUBLE_EQ(EditorZoom::toFit(QSizeF(200, 100), QSizeF(800, 600)), 4) << "a small canvas is enlarged";
    EXPECT_DOUBLE_EQ(EditorZoom::toFit(QSizeF(20, 10), QSizeF(800, 600)), 8) << "up to the maximum";
    EXPECT_DOUBLE_EQ(EditorZoom::toFit(QSizeF(5120, 2880), QSizeF(1280, 720)), 0.25);
    // An empty canvas gives 1 rather than dividing by zero.
    EXPECT_EQ(EditorZoom::toFit(QSizeF(0, 0), QSizeF(800, 600)), 1);
    EXPECT_EQ(EditorWindowSizing::preferredWidth(1200.2), 1203);
    // A narrow width is raised to the 900 floor.
    EXPECT_EQ(EditorWindowSizing::preferredWidth(300), 900);
}
