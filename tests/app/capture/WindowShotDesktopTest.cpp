// Window shots as a person takes them, on the desktop this program is built for (a stacking
// window manager with or without a compositing manager): the window under the pointer shows
// as picked before the pointer moves, and the shot is that window as it looked, never the
// overlay that lay over it a moment before nor a window in front of it; the program's own
// windows hide what lies behind them and are never taken.

#include "CaptureServiceOnDesktop.h"
#include "platform/Compositing.h"
#include "support/desktop/FixtureWindow.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct WindowShots : CaptureServiceOnDesktop {
    static SelectionView* keyView() { return dynamic_cast<SelectionView*>(QWidget::keyboardGrabber()); }

    static std::optional<std::uint32_t> hovered()
    {
        const SelectionView* view = keyView();
        if (!view)
            return std::nullopt;
        const std::optional<CandidateWindow> window = view->state().hoveredWindow();
        return window ? std::optional(window->id) : std::nullopt;
    }

    std::optional<WindowInfo> listed(std::uint32_t id) const
    {
        for (const WindowInfo& window : source->windowsFrontToBack())
            if (window.id == id)
                return window;
        return std::nullopt;
    }

    // What the screen shows of `frame` (global logical pixels) now.
    QImage onScreen(const QRect& frame) const
    {
        const ScreenInfo screen = source->screens().front();
        ScreenGrab grab = source->grab(screen, QRectF(frame.translated(-screen.geometry.topLeft())));
        return std::holds_alternative<QImage>(grab) ? std::get<QImage>(grab).convertToFormat(QImage::Format_RGB32)
                                                    : QImage();
    }

    // The pixels of `image` that are not those of `expected`, every one when the sizes differ.
    static int foreignPixels(const QImage& image, const QImage& expected)
    {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        if (rgb.size() != expected.size())
            return rgb.width() * rgb.height();
        int count = 0;
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                count += rgb.pixel(x, y) != expected.pixel(x, y);
        return count;
    }

    static int pixelsOf(const QImage& image, QRgb color)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == color;
        return count;
    }
};

TEST_F(WindowShots, TheWindowUnderThePointerShowsPickedAtOnceAndIsTakenAsItLooked)
{
    for (const SelectionMode mode : {SelectionMode::allInOne(), SelectionMode::window()}) {
        SCOPED_TRACE(testing::PrintToString(mode.kind));
        // A program that paints once: where the overlay lay, the screen shows the overlay
        // until something else is drawn there.
        const xcb_window_t theirs = other.showPaintedOnce(QRect(500, 250, 320, 180), QColor(40, 160, 90), "theirs");
        // Another window has the focus, which the overlay takes: the window manager draws
        // the frame of the one picked alike before and after.
        const xcb_window_t focused = other.show(QRect(60, 560, 200, 120), Qt::gray, "focused", {}, true);
        ASSERT_EQ(runTool("xdotool", {"windowactivate", "--sync", QString::number(focused)}).exitCode, 0);
        processEventsFor(std::chrono::milliseconds(100)); // the frames drawn again
        const std::optional<WindowInfo> window = listed(theirs);
        ASSERT_TRUE(window);
        ASSERT_FALSE(window->obscured);
        const QImage looked = onScreen(window->frame);
        ASSERT_FALSE(looked.isNull());
        ASSERT_TRUE(movePointer(660, 340));

        Running running = start(service.captureWithOverlay(mode));
        ASSERT_TRUE(overlayShown());
        EXPECT_EQ(hovered(), theirs) << "shown as picked before the pointer moves";
        ASSERT_TRUE(click(1));

        const std::optional<CaptureListOutcome> outcome = running.wait();
        ASSERT_TRUE(outcome && std::holds_alternative<std::vector<CapturedShot>>(*outcome));
        const std::vector<CapturedShot>& shots = std::get<std::vector<CapturedShot>>(*outcome);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].kind, CaptureKind::window);
        EXPECT_EQ(foreignPixels(shots[0].image, looked), 0) << "no veil, loupe, size or hint of the overlay";
        other.destroy(focused);
        other.destroy(theirs);
    }
}

TEST_F(WindowShots, OurWindowHidesTheOneBehindItAndACoveredWindowIsItselfOrRefused)
{
    const QRgb theirColor = qRgb(200, 40, 40);
    const QRgb ourGrey = qRgb(96, 96, 96);
    const xcb_window_t theirs = other.showPaintedOnce(QRect(300, 200, 400, 240), QColor(theirColor), "theirs", 7001);
    QImage grey(360, 260, QImage::Format_RGB32);
    grey.fill(ourGrey);
    FixtureWindow ours(grey, QPoint(480, 330), QStringLiteral("ours"));
    ASSERT_TRUE(ours.showAndWait());
    const std::optional<WindowInfo> covered = listed(theirs);
    ASSERT_TRUE(covered);
    EXPECT_TRUE(covered->obscured);

    ASSERT_TRUE(movePointer(640, 400)); // on our window, over a part of theirs
    Running running = start(service.captureWithOverlay(SelectionMode::allInOne()));
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(hovered(), std::nullopt) << "our window is not picked, nor the one behind it";
    ASSERT_TRUE(click(1));
    processEventsFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(running.isDone()) << "a click on our window takes nothing";

    ASSERT_TRUE(movePointer(380, 280)); // the part of theirs that shows
    EXPECT_TRUE(waitUntil([] { return hovered().has_value(); }));
    EXPECT_EQ(hovered(), theirs);
    ASSERT_TRUE(click(1));
    const std::optional<CaptureListOutcome> outcome = running.wait();
    ASSERT_TRUE(outcome);
    if (isCompositingManagerRunning()) {
        // The compositing manager keeps the window's own pixels, the covered ones too.
        ASSERT_TRUE(std::holds_alternative<std::vector<CapturedShot>>(*outcome));
        const std::vector<CapturedShot>& shots = std::get<std::vector<CapturedShot>>(*outcome);
        ASSERT_EQ(shots.size(), 1u);
        const QImage image = shots[0].image.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(image.size(), covered->frame.size());
        EXPECT_EQ(pixelsOf(image, theirColor), 400 * 240);
        EXPECT_EQ(pixelsOf(image, ourGrey), 0);
        ASSERT_TRUE(shots[0].sourceApp);
        EXPECT_EQ(shots[0].sourceApp->pid, 7001);
    } else {
        // Without one the server kept nothing of the covered part: no shot, and an alert says why.
        const CaptureError* error = std::get_if<CaptureError>(&*outcome);
        ASSERT_TRUE(error) << "a shot holding our window's pixels";
        EXPECT_EQ(error->message.toStdString(), CaptureError::windowCovered().message.toStdString());
    }
    EXPECT_FALSE(service.isCapturing());
    other.destroy(theirs);
}

} // namespace
