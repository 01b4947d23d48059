// Captures end to end on a real X server with a window manager and a compositing manager,
// driven through xdotool: exact pixels of a dragged area, up to every edge of two monitors,
// the frozen screen, the whole screen, a partly covered window, focus given back on cancel,
// the busy guard, and no window of ours in any picture.

#include "CaptureServiceOnDesktop.h"
#include "app/capture/CaptureService.h"
#include "app/capture/SelectionView.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "core/imaging/ImageCoding.h"
#include "platform/ForeignWindow.h"
#include "platform/HotkeyCenter.h"
#include "platform/X11Source.h"
#include "support/TaskWaits.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/MonitorSplit.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace std::chrono_literals;

namespace {

struct CaptureOnDesktop : CaptureServiceOnDesktop {
    static std::optional<CapturedShot> shotOf(const std::optional<CaptureOutcome>& outcome)
    {
        if (!outcome || !std::holds_alternative<std::optional<CapturedShot>>(*outcome))
            return std::nullopt;
        return std::get<std::optional<CapturedShot>>(*outcome);
    }

    static QImage solid(QSize size, QColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    // A red and a green window side by side, exactly where asked, nothing in between.
    QImage showPattern(QPoint topLeft)
    {
        other.showUnmanaged(QRect(topLeft, QSize(120, 90)), Qt::red);
        other.showUnmanaged(QRect(topLeft + QPoint(120, 0), QSize(80, 90)), Qt::green);
        QImage pattern = solid(QSize(200, 90), Qt::green);
        QPainter(&pattern).fillRect(0, 0, 120, 90, Qt::red);
        return pattern;
    }
};

TEST_F(CaptureOnDesktop, DraggedAreaGivesExactlyThePixelsTheScreenShowedWhenTheCaptureBegan)
{
    const QImage pattern = showPattern(QPoint(300, 200));
    Running running = start(service.captureArea());
    ASSERT_TRUE(overlayShown());
    // What happens on the screen once the overlay is up is not in the picture.
    other.showUnmanaged(QRect(300, 200, 200, 90), Qt::blue);

    ASSERT_TRUE(drag(QPoint(300, 200), QPoint(500, 290)));
    const std::optional<CapturedShot> shot = shotOf(running.wait());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->image.convertToFormat(QImage::Format_RGB32), pattern);
    EXPECT_EQ(ImageCoding::decode(shot->pngData).convertToFormat(QImage::Format_RGB32), pattern);
    EXPECT_EQ(shot->kind, CaptureKind::area);
    EXPECT_EQ(shot->pixelsPerPoint, 1);
    ASSERT_TRUE(service.lastArea());
    EXPECT_EQ(service.lastArea()->rect, Rect(300, 200, 200, 90));
}

// A compositing manager slow to paint again shows what an overlay left for a moment after it
// has gone: a capture that starts then waits until the screen shows again what lay under it.
TEST_F(CaptureOnDesktop, AnAreaTakenRightAfterAnotherHoldsNothingTheOverlayLeft)
{
    const QImage pattern = showPattern(QPoint(300, 200));
    Running first = start(service.captureArea());
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(drag(QPoint(300, 200), QPoint(500, 290)));
    ASSERT_TRUE(shotOf(first.wait()));

    // What is left of the overlay there, gone a moment later.
    const xcb_window_t left = other.showUnmanaged(QRect(250, 150, 300, 200), Qt::darkGray);
    QTimer::singleShot(50ms, [&] { other.destroy(left); });
    Running second = start(service.captureArea());
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(drag(QPoint(300, 200), QPoint(500, 290)));
    const std::optional<CapturedShot> shot = shotOf(second.wait());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->image.convertToFormat(QImage::Format_RGB32), pattern);
}

// The pointer stops on the last pixel row and column of the desktop: a corner there reaches
// the edge, by the pointer or the arrow keys, in either direction, on each monitor. Where
// the other monitor goes on, the edge is reached by dragging on to it, and every other drag
// ends where the pointer does.
TEST_F(CaptureOnDesktop, AnAreaReachesEachEdgeOfTheDesktop)
{
    const MonitorSplit split(source->screens().front().name);
    ASSERT_TRUE(split.isSplit());
    const int half = MonitorSplit::half();
    const QSize size = processDesktop().size();
    // Every pixel a colour of its own: a shot one row or column short or long differs.
    QImage screen(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            screen.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x >> 8) << 4 | y >> 8));
    const xcb_window_t shown = other.showPicture(QRect(QPoint(), size), pictureWithout0xFF(screen),
                                                 std::uint8_t(other.rootDepth()), ForeignClient::Managed::no);
    const int right = size.width() - 1;
    const int bottom = size.height() - 1;

    struct Case {
        const char* what;
        QPoint from, to;
        QStringList keys; // pressed before the release
        QRect area;       // its right and bottom edges are the last column and row in it
    };
    const Case cases[] = {
        {"to the bottom-right corner", {right - 200, bottom - 150}, {right, bottom}, {}, {1079, 649, 201, 151}},
        {"from the bottom-right corner", {right, bottom}, {right - 200, bottom - 150}, {}, {1079, 649, 201, 151}},
        {"to the top-right corner by keys",
         {right - 200, 150},
         {right - 4, 3},
         {"shift+Right", "shift+Up"},
         {1079, 0, 201, 150}},
        {"to the left monitor's bottom-left corner", {100, bottom - 100}, {0, bottom}, {}, {0, 699, 100, 101}},
        {"to the left monitor's top-left corner by keys",
         {100, 100},
         {3, 4},
         {"shift+Left", "shift+Up"},
         {0, 0, 100, 100}},
        {"to the left monitor's last column, where the right one goes on",
         {half - 101, bottom - 100},
         {half - 1, bottom},
         {},
         {half - 101, 699, 100, 101}},
        {"on to the right monitor", {half - 100, 300}, {half + 50, 400}, {}, {half - 100, 300, 100, 100}},
        {"a pixel short of the edges", {right - 100, bottom - 100}, {right - 1, bottom - 1}, {}, {1179, 699, 99, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Running running = start(service.captureArea());
        ASSERT_TRUE(overlayShown());
        const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
        ASSERT_EQ(runTool("xdotool", QStringList{"mousemove"} + at(c.from) +
                                         QStringList{"mousedown", "1", "mousemove"} + at((c.from + c.to) / 2) +
                                         QStringList{"mousemove"} + at(c.to))
                      .exitCode,
                  0);
        for (const QString& key : c.keys)
            ASSERT_TRUE(sendKeys(key));
        ASSERT_EQ(runTool("xdotool", {"mouseup", "1"}).exitCode, 0);
        const std::optional<CaptureOutcome> outcome = running.wait(30s);
        ASSERT_TRUE(outcome) << "the capture did not end";
        const std::optional<CapturedShot> shot = shotOf(outcome);
        ASSERT_TRUE(shot) << (std::holds_alternative<CaptureError>(*outcome) ? "the capture failed" : "no shot");
        const auto sizeText = [](QSize s) { return QString::number(s.width()) + " × " + QString::number(s.height()); };
        EXPECT_EQ(sizeText(shot->image.size()), sizeText(c.area.size()));
        // Where on the desktop the shot's first pixel is, read back from its colour.
        const QRgb first = shot->image.pixel(0, 0);
        const QPoint shotAt((qBlue(first) >> 4) << 8 | qRed(first), (qBlue(first) & 0xf) << 8 | qGreen(first));
        EXPECT_TRUE(shot->image.convertToFormat(QImage::Format_RGB32) == screen.copy(c.area))
            << "not the screen's pixels there; the shot starts at " << shotAt.x() << ", " << shotAt.y();
    }
    other.destroy(shown);
}

TEST_F(CaptureOnDesktop, LiveAreaLeavesTheOverlayOutOfThePicture)
{
    settings.set(setting::freezeScreen, false);
    const QImage pattern = showPattern(QPoint(100, 300));
    Running running = start(service.captureArea());
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(drag(QPoint(100, 300), QPoint(300, 390)));
    const std::optional<CapturedShot> shot = shotOf(running.wait());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->image.convertToFormat(QImage::Format_RGB32), pattern) << "neither veiled nor framed";
}

TEST_F(CaptureOnDesktop, FullScreenEqualsTheScreen)
{
    showPattern(QPoint(600, 100));
    const std::optional<CapturedShot> shot = shotOf(start(service.captureFullScreen()).wait());
    ASSERT_TRUE(shot);
    const ScreenGrab screen = source->grabScreen(source->screens().front());
    ASSERT_TRUE(std::holds_alternative<QImage>(screen));
    EXPECT_EQ(shot->image.convertToFormat(QImage::Format_RGB32),
              std::get<QImage>(screen).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(shot->kind, CaptureKind::fullScreen);
}

// The shot's pixels are its own: the captures after it, of a screen that has changed since,
// leave them as they were.
TEST_F(CaptureOnDesktop, AShotKeepsItsPixelsWhileLaterCapturesAreTaken)
{
    const std::optional<CapturedShot> shot = shotOf(start(service.captureFullScreen()).wait());
    ASSERT_TRUE(shot);
    const QImage before = shot->image.copy();
    const xcb_window_t red = other.show(QRect(100, 100, 240, 160), Qt::red, "red");
    for (int i = 0; i < 3; ++i) {
        const std::optional<CapturedShot> later = shotOf(start(service.captureFullScreen()).wait());
        ASSERT_TRUE(later);
        EXPECT_EQ(later->image.pixel(200, 180), qRgb(255, 0, 0));
    }
    EXPECT_EQ(shot->image, before);
    other.destroy(red);
}

TEST_F(CaptureOnDesktop, PickedWindowGivesItsOwnPixelsWhereAnotherCoversIt)
{
    const xcb_window_t covered = other.show(QRect(100, 100, 240, 160), Qt::red, "covered", 5151, true);
    const xcb_window_t cover = other.show(QRect(250, 150, 240, 160), Qt::blue, "cover", {}, true);
    Running running = start(service.captureWithOverlay(SelectionMode::window()));
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(movePointer(150, 140));
    ASSERT_TRUE(click(1));
    const std::optional<CaptureListOutcome> outcome = running.wait();
    ASSERT_TRUE(outcome && std::holds_alternative<std::vector<CapturedShot>>(*outcome));
    const std::vector<CapturedShot>& shots = std::get<std::vector<CapturedShot>>(*outcome);
    ASSERT_EQ(shots.size(), 1u);
    const QImage image = shots[0].image.convertToFormat(QImage::Format_RGB32);
    const QRect client = image.rect().intersected(QRect(image.width() - 240, image.height() - 160, 240, 160));
    int blue = 0;
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            blue += image.pixel(x, y) == QColor(Qt::blue).rgb();
            red += image.pixel(x, y) == QColor(Qt::red).rgb();
        }
    EXPECT_EQ(blue, 0) << "the covering window is not in the picture";
    EXPECT_GE(red, client.width() * client.height() * 9 / 10);
    EXPECT_EQ(shots[0].kind, CaptureKind::window);
    ASSERT_TRUE(shots[0].sourceApp);
    EXPECT_EQ(shots[0].sourceApp->pid, 5151);
    other.destroy(cover);
    other.destroy(covered);
}

TEST_F(CaptureOnDesktop, EscapeGivesTheFocusBackAndABusyServiceRefusesQuietly)
{
    const xcb_window_t theirs = other.show(QRect(400, 400, 200, 150), Qt::yellow, "theirs", 6161, true);
    ASSERT_EQ(runTool("xdotool", {"windowactivate", "--sync", QString::number(theirs)}).exitCode, 0);

    Running running = start(service.captureArea());
    ASSERT_TRUE(overlayShown());
    EXPECT_TRUE(service.isCapturing());
    const std::optional<CaptureOutcome> second = start(service.captureFullScreen()).wait();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, CaptureOutcome(std::optional<CapturedShot>())) << "no shot and no error";

    ASSERT_TRUE(sendKeys("Escape"));
    EXPECT_EQ(shotOf(running.wait()), std::nullopt);
    EXPECT_FALSE(service.isCapturing());
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<WindowInfo> active = source->activeWindow();
        return active && active->id == theirs;
    })) << "the window in front before the capture has the focus again";
    EXPECT_TRUE(ForeignClient().canGrabInput());
    other.destroy(theirs);
}

} // namespace
