// Captures of the live screen under a compositing manager that fades windows in and out
// and draws their shadows: the overlay, the scrolling capture's panel and frame, and their
// shadows, are never in the picture, however slowly they leave the screen.

#include "CaptureServiceOnDesktop.h"
#include "app/capture/CaptureService.h"
#include "app/capture/SelectionView.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "platform/ForeignWindow.h"
#include "platform/HotkeyCenter.h"
#include "platform/X11Source.h"
#include "support/ScrollingPage.h"
#include "support/TaskWaits.h"
#include "support/desktop/DesktopTools.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace std::chrono_literals;

namespace {

struct CaptureUnderFading : CaptureServiceOnDesktop {
    using CaptureServiceOnDesktop::drag;
    static bool drag(QRect area) { return drag(area.topLeft(), area.topLeft() + QPoint(area.width(), area.height())); }

    // Whether the scrolling capture's panel shows a count of collected rows.
    static bool countShown()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                for (const QLabel* label : widget->findChildren<QLabel*>())
                    if (label->text().startsWith("Raccolti"))
                        return true;
        return false;
    }

    static QImage shotImage(const std::optional<CaptureOutcome>& outcome)
    {
        if (!outcome || !std::holds_alternative<std::optional<CapturedShot>>(*outcome))
            return {};
        const std::optional<CapturedShot>& shot = std::get<std::optional<CapturedShot>>(*outcome);
        return shot ? shot->image.convertToFormat(QImage::Format_RGB32) : QImage();
    }

    // Pixels of `area` in `image` that are not `color`.
    static qint64 otherThan(const QImage& image, const QRect& area, QRgb color)
    {
        const QRect inside = area.intersected(image.rect());
        qint64 count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                count += (image.pixel(x, y) & 0xffffff) != (color & 0xffffff);
        return count;
    }
};

// With the screen not frozen the overlay lies over the live screen, dimmed; the shot is
// taken once the overlay has left it, and the compositing manager fades it out slowly.
TEST_F(CaptureUnderFading, ALiveShotHoldsNoneOfTheOverlayNorItsShadow)
{
    settings.set(setting::freezeScreen, false);
    const QRect red(200, 150, 480, 360);
    const xcb_window_t window = other.showUnmanaged(red, Qt::red);
    struct Way {
        const char* name;
        SelectionMode mode;
        QRect inShot; // where the red window lies in the shot
    };
    const Way ways[] = {
        {"a dragged area", SelectionMode::area(), QRect(QPoint(0, 0), red.size())},
        {"the whole screen, by its key", SelectionMode::allInOne(), red},
    };
    for (const Way& way : ways)
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(way.name) + ", round " + std::to_string(round));
            Running running = start(service.captureWithOverlay(way.mode));
            ASSERT_TRUE(overlayShown());
            if (way.mode.kind == SelectionMode::Kind::area)
                ASSERT_TRUE(drag(red));
            else
                ASSERT_TRUE(sendKeys("f"));
            const std::optional<CaptureListOutcome> outcome = running.wait();
            ASSERT_TRUE(outcome && std::holds_alternative<std::vector<CapturedShot>>(*outcome));
            const std::vector<CapturedShot>& shots = std::get<std::vector<CapturedShot>>(*outcome);
            ASSERT_EQ(shots.size(), 1u);
            const QImage shot = shots[0].image.convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(otherThan(shot, way.inShot, qRgb(255, 0, 0)), 0)
                << "red is " << qRed(shot.pixel(way.inShot.center()));
        }
    other.destroy(window);
}

// The panel lies just below the area, its shadow reaching into it, or over the area, which
// it leaves for each frame; the overlay that chose the area fades out as the first frame is
// taken. The page's window is exactly where asked, or in the window manager's frame.
TEST_F(CaptureUnderFading, AScrollingShotHoldsThePageRowsOnly)
{
    struct Case {
        const char* name;
        QRect window;
        int pageHeight;
        QRect area; // over the window where it was asked for
        bool managed;
    };
    const Case cases[] = {
        {"panel below the area", QRect(100, 100, 300, 300), 900, QRect(110, 110, 280, 280), false},
        {"panel over the area", QRect(0, 5, 1280, 790), 1200, QRect(10, 12, 1260, 780), false},
        {"a framed window", QRect(300, 150, 300, 300), 900, QRect(310, 160, 280, 280), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageWindow page(c.window, c.pageHeight, c.managed);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return page.isExposed() && page.painted; }));
        processEventsFor(400ms); // placed, and faded in
        const QRect area = c.area.translated(page.geometry().topLeft() - c.window.topLeft());
        Running running = start(service.captureScrolling());
        ASSERT_TRUE(overlayShown());
        ASSERT_TRUE(drag(area));
        ASSERT_TRUE(waitUntil([] { return countShown(); }));
        ASSERT_TRUE(movePointer(area.center().x(), area.center().y()));
        const int clicks = (page.pageHeight - page.height()) / rowsPerClick + 1;
        ASSERT_EQ(
            runTool("xdotool", {"click", "--repeat", QString::number(clicks), "--delay", "100", "5"}, 15s).exitCode, 0);
        processEventsFor(600ms); // the last position is in a frame
        ASSERT_EQ(page.top, page.pageHeight - page.height());
        ASSERT_TRUE(service.finishScrolling());
        const QImage shot = shotImage(running.wait());
        const QImage expected =
            pageRows(area.width(), c.area.y() - c.window.y(), c.pageHeight - c.window.height() + area.height());
        EXPECT_TRUE(shot == expected) << rowDifference(shot, expected);
    }
}

} // namespace
