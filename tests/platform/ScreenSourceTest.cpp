// Turning screen points into pixels, choosing the screen a window lies on, and the fake
// source the capture tests run on, which keeps the contract of every source.

#include "ScreenSourceContract.h"
#include "platform/FakeScreenSource.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Each case scales points by the ratio and rounds halves away from zero, on both sides of zero.
// For example, 3.25 at 2 is 6.5, which gives 7, and -3.25 gives -7. 2.5 at 1 gives 3, where
// rounding halves to even would give 2. 3.2 at 2 is 6.4, which gives 6.
TEST(ScreenSource, PixelLengthsRoundHalvesAwayFromZero)
{
    struct Case {
        double points;
        double scale;
        int pixels;
    };
    const Case cases[] = {
        {.points = 3.25, .scale = 2, .pixels = 7},    {.points = 3.2, .scale = 2, .pixels = 6},
        {.points = 0.25, .scale = 2, .pixels = 1},    {.points = -3.25, .scale = 2, .pixels = -7},
        {.points = 100, .scale = 1.5, .pixels = 150}, {.points = 1.5, .scale = 1, .pixels = 2},
        {.points = 2.5, .scale = 1, .pixels = 3},     {.points = 0, .scale = 2, .pixels = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " pt at " << c.scale);
        EXPECT_EQ(pixelLength(c.points, c.scale), c.pixels);
    }
    // A rectangle's position and size are each scaled and rounded the way lengths are: y 1.25·2 =
    // 2.5 gives 3 and height 3.25·2 = 6.5 gives 7, while x 0.5·2 = 1 and width 10·2 = 20 come out
    // exact.
    EXPECT_EQ(pixelRect(QRectF(0.5, 1.25, 10, 3.25), 2), QRect(1, 3, 20, 7));
}

TEST(ScreenSource, WindowLiesOnTheScreenItCoversMostEarlierOnATie)
{
    const std::vector<ScreenInfo> screens{
        {.id = 1, .name = "left", .geometry = QRect(0, 0, 1000, 800), .devicePixelRatio = 1},
        {.id = 2, .name = "right", .geometry = QRect(1000, 0, 1000, 800), .devicePixelRatio = 2},
    };
    // The frame spans 900 to 1100, so 100 of its 200 pixels lie on each screen; on that tie the
    // earlier screen in the list wins.
    EXPECT_EQ(screenOf(QRect(900, 0, 200, 100), screens)->id, 1u); // half on each
    // From 950 to 1150, 50 pixels lie on the left screen and 150 on the right, so the right one
    // wins.
    EXPECT_EQ(screenOf(QRect(950, 0, 200, 100), screens)->id, 2u); // mostly on the second
    // A frame that lies off every screen still gets a screen, the first one; only an empty list
    // gives no screen.
    EXPECT_EQ(screenOf(QRect(5000, 0, 10, 10), screens)->id, 1u);  // on none
    EXPECT_EQ(screenOf(QRect(0, 0, 10, 10), {}), nullptr);
}

// One picture of the desktop at the highest scale of its outputs: each screen's part keeps
// those pixels, with the ratio that maps them to its points, whatever ratio the screen
// reports (XWayland tells of a scaled output in points, at a ratio of 1).
TEST(ScreenSource, EachScreensPartOfTheDesktopPictureKeepsItsPixels)
{
    // The picture is 360 by 120 pixels for a desktop of 180 by 60 points, so its scale is 2. Each
    // pixel's colour carries its own x (low byte in red, the rest in blue) and its y, so a part
    // cut from the wrong place or at the wrong size compares unequal.
    QImage desktop(2 * 180, 2 * 60, QImage::Format_RGB32);
    for (int y = 0; y < desktop.height(); ++y)
        for (int x = 0; x < desktop.width(); ++x)
            desktop.setPixel(x, y, qRgb(x & 0xff, y, x >> 8));
    // The right screen is run once reporting ratio 1 and once reporting 2, and the parts must come
    // out the same both times.
    for (const double reported : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "screens reported at " << reported);
        const std::vector<ScreenInfo> screens{
            {.id = 1, .name = "left", .geometry = QRect(0, 0, 100, 50), .devicePixelRatio = 1},
            {.id = 2, .name = "right", .geometry = QRect(100, 0, 80, 60), .devicePixelRatio = reported},
        };
        // Both parts are cut at the desktop picture's scale of 2. The left screen (0,0,100,50)
        // becomes pixels (0,0,200,100) and the right (100,0,80,60) becomes (200,0,160,120). Each
        // part carries ratio 2, even the left one, whose screen reports 1.
        const ScreenPictures parts = splitDesktopPicture(desktop, screens);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts.at(1), desktop.copy(0, 0, 200, 100));
        EXPECT_EQ(parts.at(1).devicePixelRatio(), 2);
        EXPECT_EQ(parts.at(2), desktop.copy(200, 0, 160, 120));
        EXPECT_EQ(parts.at(2).devicePixelRatio(), 2);
    }
}

TEST(FakeScreenSource, GrabsCutTheScreenPictureAndRefuseUnknownScreens)
{
    FakeScreenSource source;
    // The screen is 20 by 10 points at ratio 2, so the picture given with it is 40 by 20 pixels.
    const ScreenInfo screen{.id = 7, .name = "only", .geometry = QRect(0, 0, 20, 10), .devicePixelRatio = 2};
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixel(5, 7, qRgb(255, 0, 0));
    source.addScreen(screen, picture);

    // The rectangle becomes pixels x 2.5·2 = 5 and y 3.25·2 = 6.5, rounded to 7, with a size of 4
    // by 2. So the cut starts on the red pixel at (5, 7).
    const ScreenGrab cut = source.grab(screen, QRectF(2.5, 3.25, 2, 1));
    ASSERT_TRUE(std::holds_alternative<QImage>(cut));
    const QImage& image = std::get<QImage>(cut);
    EXPECT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(std::get<QImage>(source.grabScreen(screen)).size(), QSize(40, 20));

    // The same screen under another id is refused with an error rather than an image, so the fake
    // finds its screens by id.
    ScreenInfo gone = screen;
    gone.id = 8;
    const ScreenGrab refused = source.grab(gone, QRectF(0, 0, 1, 1));
    ASSERT_TRUE(std::holds_alternative<ScreenGrabError>(refused));
    EXPECT_EQ(std::get<ScreenGrabError>(refused).message(), "Monitor non trovato.");
}

TEST(FakeScreenSource, WindowListLeavesOutOursAndTheExcluded)
{
    FakeScreenSource source;
    source.addWindow({.id = 1,
                      .title = "front",
                      .frame = QRect(0, 0, 50, 50),
                      .pid = 10,
                      .ours = false,
                      .ownerName = {},
                      .applicationID = {}});
    source.addWindow({.id = 2,
                      .title = "ours",
                      .frame = QRect(0, 0, 50, 50),
                      .pid = {},
                      .ours = true,
                      .ownerName = {},
                      .applicationID = {}});
    source.addWindow({.id = 3,
                      .title = "back",
                      .frame = QRect(0, 0, 50, 50),
                      .pid = 11,
                      .ours = false,
                      .ownerName = {},
                      .applicationID = {}});
    std::vector<std::uint32_t> ids;
    // Window 3 is excluded by the argument and window 2 is marked ours, so only window 1 is
    // listed.
    for (const WindowInfo& window : source.windowsFrontToBack({3}))
        ids.push_back(window.id);
    EXPECT_EQ(ids, std::vector<std::uint32_t>{1});
    // A window of ours can still be the active one, even though the list leaves it out.
    source.setActiveWindow(2);
    EXPECT_TRUE(source.activeWindow()->ours);
    source.removeWindow(1);
    // Once removed, the window's grab gives an error of kind gone.
    EXPECT_EQ(source.grabWindow(1), WindowGrab(WindowGrabError{WindowGrabError::Kind::gone}));
}

// The pictures a test gives the fake break their format's promise as the X server's do: the
// fake hands them out keeping it, whichever way, as every source does.
TEST(FakeScreenSource, EveryPictureKeepsItsFormatsPromise)
{
    // padless is an RGB32 picture of the kind pictureWithout0xFF describes, and overflowing is a
    // premultiplied one whose colour lies above its alpha. Both are handed to screens and to
    // windows alike.
    const QImage padless = filledWithWord(QSize(60, 40), QImage::Format_RGB32, 0x00336699);
    const QImage overflowing = filledWithWord(QSize(60, 40), QImage::Format_ARGB32_Premultiplied, 0x80ff4020);
    const auto window = [](std::uint32_t id, QRect frame) {
        return WindowInfo{.id = id,
                          .title = "w",
                          .frame = frame,
                          .pid = 10,
                          .ours = false,
                          .ownerName = {},
                          .applicationID = {},
                          .obscured = false};
    };

    FakeScreenSource live;
    live.addScreen({.id = 1, .name = "left", .geometry = QRect(0, 0, 60, 40), .devicePixelRatio = 1}, padless);
    // The second screen is 30 by 20 points at ratio 2, so its picture of 60 by 40 pixels matches
    // it.
    live.addScreen({.id = 2, .name = "right", .geometry = QRect(60, 0, 30, 20), .devicePixelRatio = 2}, overflowing);
    live.addWindow(window(5, QRect(5, 5, 45, 30)), overflowing);
    live.addWindow(window(6, QRect(60, 0, 30, 20)), padless);
    // No scene is passed, so besides the screens only the listed windows are grabbed; both gave a
    // picture. The screens count covers whole screens, rectangles of them and all screens at once,
    // at least 8 here.
    const PicturesChecked checked = expectPicturesKeepTheirFormat(live);
    EXPECT_GE(checked.screens, 8);
    EXPECT_EQ(checked.windows, 2);

    // Without live grabs, the screens come from one picture of the whole desktop.
    FakeScreenSource portal;
    // Without live grabs, the screen pictures come from the desktop picture set below, and for its
    // one screen only one screen picture is checked.
    portal.setCapabilities(
        ScreenCapabilities().without(ScreenCapability::liveGrabs, QStringLiteral("Nessuna cattura.")));
    portal.addScreen({.id = 1, .name = "only", .geometry = QRect(0, 0, 60, 40), .devicePixelRatio = 1}, padless);
    portal.setDesktopPicture(padless);
    EXPECT_EQ(expectPicturesKeepTheirFormat(portal).screens, 1);
}

} // namespace
