// Screens and their pictures on a real X server without a window manager: the pixels a
// fixture window shows come back exactly, keeping their format's promise, the cursor stays
// out, monitors split by RandR are screens of their own, and the plain window tree stands in
// for the stacking list.

#include "ForeignWindow.h"
#include "ScreenSourceContract.h"
#include "X11Source.h"
#include "platform/Compositing.h"
#include "platform/ScreenSource.h"
#include "platform/ScreenVeil.h"
#include "platform/x11/X11ScreenSource.h"
#include "support/EventLoopWaits.h"
#include "support/ProcessMappings.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/MonitorSplit.h"

#include <QPainter>
#include <QWindow>

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

QImage grabbed(const ScreenGrab& grab)
{
    if (const auto* error = std::get_if<ScreenGrabError>(&grab)) {
        ADD_FAILURE() << error->message().toStdString();
        return {};
    }
    return std::get<QImage>(grab).convertToFormat(QImage::Format_RGB32);
}

TEST(X11Screen, RectangleGrabGivesTheFixturePixelsWithoutTheCursor)
{
    const QImage picture = FixtureWindow::quadrants(QSize(200, 160));
    FixtureWindow fixture(picture, QPoint(100, 120), QStringLiteral("quadrants"));
    ASSERT_TRUE(fixture.showAndWait());
    ASSERT_TRUE(movePointer(150, 150));
    const std::unique_ptr<ScreenSource> source = x11Source();
    const std::vector<ScreenInfo> screens = source->screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].geometry, QRect(QPoint(0, 0), processDesktop().size()));

    QImage image = grabbed(source->grab(screens[0], QRectF(100, 120, 200, 160)));
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
    image.setDevicePixelRatio(1);
    EXPECT_EQ(image, picture.convertToFormat(QImage::Format_RGB32));

    const QImage whole = grabbed(source->grabScreen(screens[0]));
    EXPECT_EQ(whole.size(), processDesktop().size());
    EXPECT_EQ(whole.pixel(100, 120), qRgb(255, 0, 0));
}

// A window that never paints shows, from the moment it maps, the screen that lay under it
// behind the veil: the server drew it alone.
TEST(X11Screen, VeilDarkensTheScreenUnderAWindowThatNeverPainted)
{
    const QImage picture = FixtureWindow::quadrants(QSize(200, 160));
    FixtureWindow fixture(picture, QPoint(100, 120), QStringLiteral("quadrants"));
    ASSERT_TRUE(fixture.showAndWait());
    const std::unique_ptr<ScreenSource> source = x11Source();
    const ScreenInfo screen = source->screens().front();
    const auto pixel = [&](int x, int y) { return grabbed(source->grab(screen, QRectF(x, y, 1, 1))).pixel(0, 0); };
    ASSERT_EQ(pixel(100, 120), qRgb(255, 0, 0));

    QWindow blank;
    blank.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    blank.setGeometry(QRect(50, 60, 200, 150));
    EXPECT_FALSE(veilScreenUnder(&blank, 0.25)); // not shown yet
    blank.show();
    ASSERT_TRUE(veilScreenUnder(&blank, 0.25));
    // Three quarters of each channel: 255 becomes 191.
    EXPECT_TRUE(waitUntil([&] { return pixel(100, 120) == qRgb(191, 0, 0); })) << std::hex << pixel(100, 120);
    EXPECT_EQ(pixel(210, 200), qRgb(191, 191, 191)); // the white quadrant
    EXPECT_EQ(pixel(299, 279), qRgb(255, 255, 255)); // beyond the window nothing changed
}

TEST(X11Screen, HeldPicturesKeepTheirPixelsWhileLaterGrabsReuseMemory)
{
    const std::unique_ptr<ScreenSource> source = x11Source();
    const ScreenInfo screen = source->screens().front();
    const QRectF area(600, 400, 120, 90);
    ForeignClient other;
    const xcb_window_t red = other.show(QRect(600, 400, 120, 90), Qt::red, QStringLiteral("red"));
    QImage first = grabbed(source->grab(screen, area));
    const xcb_window_t blue = other.show(QRect(600, 400, 120, 90), Qt::blue, QStringLiteral("blue"));
    const QImage second = grabbed(source->grab(screen, area));
    EXPECT_EQ(first.pixel(60, 45), qRgb(255, 0, 0));
    EXPECT_EQ(second.pixel(60, 45), qRgb(0, 0, 255));

    first = QImage();
    other.destroy(blue);
    EXPECT_EQ(grabbed(source->grab(screen, area)).pixel(60, 45), qRgb(255, 0, 0));
    EXPECT_EQ(second.pixel(60, 45), qRgb(0, 0, 255));
    other.destroy(red);
}

// A picture of many strips, whose rows all differ, its last strip shorter than the others:
// every row comes back in its place.
TEST(X11Screen, AGrabOfManyStripsGivesEveryRowInItsPlace)
{
    const QSize size(1000, 700);
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(y % 256, (x + y / 256 * 64) % 256, (x * 7 + y * 3) % 256));
    FixtureWindow fixture(picture, QPoint(60, 40), QStringLiteral("rows"));
    ASSERT_TRUE(fixture.showAndWait());
    const std::unique_ptr<ScreenSource> source = x11Source();
    const ScreenInfo screen = source->screens().front();

    QImage image = grabbed(source->grab(screen, QRectF(QPointF(60, 40), QSizeF(size))));
    image.setDevicePixelRatio(1);
    EXPECT_EQ(image, picture);
}

// What X leaves undefined in a depth-24 pixel, put there as 0 by a client, and colour above
// alpha in a depth-32 window: neither reaches a picture the source hands out, on the screen
// or in a window grab, and the colours come back exactly.
TEST(X11Screen, EveryPictureKeepsItsFormatsPromise)
{
    ForeignClient other;
    const QImage padless = pictureWithout0xFF(FixtureWindow::quadrants(QSize(200, 150)));
    const xcb_window_t put = other.showPicture(QRect(100, 100, 200, 150), padless, 24);
    const xcb_window_t argb = other.showPicture(QRect(400, 100, 200, 150), colourAboveAlpha(QSize(200, 150)), 32, true);
    const xcb_window_t plain = other.show(QRect(100, 400, 200, 150), Qt::blue, QStringLiteral("plain"));
    FixtureWindow ours(FixtureWindow::quadrants(QSize(120, 90)), QPoint(700, 100), QStringLiteral("ours"));
    ASSERT_TRUE(ours.showAndWait());
    const std::unique_ptr<ScreenSource> source = x11Source();

    const PicturesChecked checked =
        expectPicturesKeepTheirFormat(*source, {.windows = {argb}, .areas = {QRect(400, 100, 200, 150)}});
    // The screen whole, a rectangle of it, each of four windows' places, and every screen at once.
    EXPECT_EQ(checked.screens, 7);
    // Without a compositing manager only the depth-32 window's own pixels are kept apart, by
    // the server itself, which blends them onto the screen.
    EXPECT_EQ(checked.windows, 1);
    EXPECT_EQ(checked.beneath, 0);
    QImage shown = grabbed(source->grab(source->screens().front(), QRectF(100, 100, 200, 150)));
    shown.setDevicePixelRatio(1);
    EXPECT_EQ(shown, padless);
    // Drawn as the editor draws a shot, onto a picture with alpha, it stays opaque.
    QImage drawn(shown.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter(&drawn).drawImage(0, 0, shown);
    EXPECT_EQ(drawn, shown.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    for (const xcb_window_t window : {put, argb, plain})
        other.destroy(window);
}

// The memory of a picture let go of serves the next grab, with nothing to pay for it
// anew, until no picture has held it for the time given; then it goes back.
TEST(X11Screen, MemoryOfAPictureLetGoOfServesTheNextGrabsUntilUnusedForAWhile)
{
    using namespace std::chrono_literals;
    const std::unique_ptr<ScreenSource> source = makeX11ScreenSource(300ms);
    const ScreenInfo screen = source->screens().front();
    const QRectF area(0, 0, 1024, 600); // past a large page
    QImage picture = grabbed(source->grab(screen, area));
    const uchar* memory = picture.constBits();
    picture = grabbed(source->grab(screen, area));
    EXPECT_NE(picture.constBits(), memory) << "a held picture keeps its memory";
    picture = grabbed(source->grab(screen, area));
    EXPECT_EQ(picture.constBits(), memory);

    processEventsFor(900ms);
    EXPECT_TRUE(isMapped(memory)) << "a held picture keeps its memory";
    picture = QImage();
    EXPECT_TRUE(waitUntil([&] { return !isMapped(memory); }, 2s));
    EXPECT_EQ(grabbed(source->grab(screen, area)).size(), QSize(1024, 600)) << "later grabs take new memory";
}

TEST(X11Screen, UnknownScreenIsNotFound)
{
    const std::unique_ptr<ScreenSource> source = x11Source();
    ScreenInfo gone = source->screens().front();
    gone.id += 1000;
    const ScreenGrab grab = source->grab(gone, QRectF(0, 0, 10, 10));
    ASSERT_TRUE(std::holds_alternative<ScreenGrabError>(grab));
    EXPECT_EQ(std::get<ScreenGrabError>(grab).message(), "Monitor non trovato.");
}

TEST(X11Screen, WithoutWindowManagerTheWindowTreeListsWindowsFrontToBack)
{
    ForeignClient other;
    const xcb_window_t back = other.show(QRect(20, 20, 300, 200), Qt::red, QStringLiteral("back"), 4242);
    const xcb_window_t front = other.show(QRect(60, 60, 300, 200), Qt::blue, QStringLiteral("front"));
    const xcb_window_t tiny = other.show(QRect(400, 400, 10, 10), Qt::green, QStringLiteral("tiny"));
    const xcb_window_t excluded = other.show(QRect(500, 100, 100, 100), Qt::green, QStringLiteral("excluded"));
    const xcb_window_t dock = other.show(QRect(0, 700, 400, 60), Qt::green, QStringLiteral("dock"));
    other.setWindowType(dock, "_NET_WM_WINDOW_TYPE_DOCK");
    FixtureWindow ours(FixtureWindow::quadrants(QSize(100, 100)), QPoint(700, 100), QStringLiteral("ours"));
    ASSERT_TRUE(ours.showAndWait());

    const std::vector<WindowInfo> windows = x11Source()->windowsFrontToBack({excluded});
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0], (WindowInfo{.id = front,
                                      .title = "front",
                                      .frame = QRect(60, 60, 300, 200),
                                      .pid = {},
                                      .ours = false,
                                      .ownerName = {},
                                      .applicationID = {},
                                      .obscured = false}));
    // The owner of process 4242 is whatever runs under that number on this machine, if anything.
    EXPECT_EQ(windows[1], (WindowInfo{.id = back,
                                      .title = "back",
                                      .frame = QRect(20, 20, 300, 200),
                                      .pid = 4242,
                                      .ours = false,
                                      .ownerName = windows[1].ownerName,
                                      .applicationID = {},
                                      .obscured = true}))
        << "the front one lies over part of it";
    // Our own, asked for, come in their place in the stack.
    const std::vector<WindowInfo> withOurs = x11Source()->windowsFrontToBack({excluded}, OwnWindows::listed);
    ASSERT_EQ(withOurs.size(), 3u);
    EXPECT_EQ(withOurs[0].id, ours.winId());
    EXPECT_TRUE(withOurs[0].ours);
    other.destroy(tiny);
    other.destroy(dock);
}

TEST(X11Screen, WindowsOf40PixelsOrLessAcrossAndNearlyTransparentOnesAreNotOffered)
{
    struct Case {
        const char* title;
        QSize size;
        std::optional<double> opacity;
        bool offered;
    };
    const Case cases[] = {
        {"40 wide", {40, 200}, {}, false},   {"40 high", {200, 40}, {}, false},
        {"41 square", {41, 41}, {}, true},   {"4 % opaque", {200, 200}, 0.04, false},
        {"invisible", {200, 200}, 0, false}, {"6 % opaque", {200, 200}, 0.06, true},
        {"opaque", {200, 200}, 1, true},
    };
    ForeignClient other;
    std::vector<std::pair<xcb_window_t, const Case*>> shown;
    int x = 10;
    for (const Case& c : cases) {
        const xcb_window_t window = other.show(QRect(QPoint(x, 300), c.size), Qt::red, QString::fromLatin1(c.title));
        if (c.opacity)
            other.setCardinals(window, "_NET_WM_WINDOW_OPACITY", {std::uint32_t(*c.opacity * 0xffffffffu)});
        shown.emplace_back(window, &c);
        x += c.size.width() + 10;
    }
    std::set<std::uint32_t> offered;
    for (const WindowInfo& window : x11Source()->windowsFrontToBack())
        offered.insert(window.id);
    for (const auto& [window, c] : shown) {
        SCOPED_TRACE(c->title);
        EXPECT_EQ(offered.contains(window), c->offered);
        other.destroy(window);
    }
}

TEST(X11Screen, MonitorsSplitByRandrAreScreensOfTheirOwn)
{
    const MonitorSplit split(x11Source()->screens().front().name);
    ASSERT_TRUE(split.isSplit());
    const int half = MonitorSplit::half();
    const QImage picture = FixtureWindow::quadrants(QSize(100, 80));
    FixtureWindow fixture(picture, QPoint(half + 40, 30), QStringLiteral("on the right"));
    ASSERT_TRUE(fixture.showAndWait());

    const std::unique_ptr<ScreenSource> source = x11Source();
    const std::vector<ScreenInfo> screens = source->screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].geometry, QRect(0, 0, half, processDesktop().size().height()));
    EXPECT_EQ(screens[1].geometry, QRect(half, 0, half, processDesktop().size().height()));
    EXPECT_EQ(screens[1].name, "RIGHT");
    EXPECT_NE(screens[0].id, screens[1].id);
    EXPECT_EQ(grabbed(source->grab(screens[1], QRectF(40, 30, 100, 80))),
              picture.convertToFormat(QImage::Format_RGB32));
}

} // namespace

TEST(X11Screen, BareServerHasNoCompositingManager) { EXPECT_FALSE(vorlix::isCompositingManagerRunning()); }
