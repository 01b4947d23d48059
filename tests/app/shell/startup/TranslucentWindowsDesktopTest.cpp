// The program's windows of another shape than their rectangle (the copy notice's pill, the
// colour ring, the scrolling capture's frame) and the area overlay, on screens whose
// windows may have no alpha channel (depths 16 and 30) and with or without a compositing
// manager: around each shape the screen shows what it showed before, never a black
// square, the overlay shows the screen under its veil, and nothing is printed on the
// terminal.

#include "app/capture/ScrollCaptureControl.h"
#include "app/capture/X11CaptureService.h"
#include "app/editor/inspectors/RadialColorMenu.h"
#include "app/support/CaptureSettings.h"
#include "app/support/CopyNotice.h"
#include "support/TaskWaits.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/ProgramDesktop.h"

#include <QApplication>
#include <QPainterPath>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

QStringList said;

struct TranslucentWindows : testing::Test, X11CaptureService {
    // The screen in four bright quadrants, under every window of the program.
    FixtureWindow background{
        FixtureWindow::quadrants({programDesktop.width, programDesktop.height}), {0, 0}, u"Sfondo"_s};
    QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { said << text; });

    TranslucentWindows()
    {
        said.clear();
        background.setFlags(background.flags() | Qt::X11BypassWindowManagerHint);
        EXPECT_TRUE(background.showAndWait());
        processEventsFor(200ms);
    }
    ~TranslucentWindows() override { qInstallMessageHandler(before); }
};

// A window of the program and the shape it paints, in its own coordinates.
struct Shaped {
    const char* name;
    std::function<QWidget*()> show;
    std::function<QPainterPath(QSize)> shape;
};

QPainterPath pill(QSize size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPoint(), size), size.height() / 2.0, size.height() / 2.0);
    return path;
}

QPainterPath disc(QSize size)
{
    QPainterPath path;
    const double inset = RadialRing::discInset - 1;
    path.addEllipse(QRectF(QPoint(), size).adjusted(inset, inset, -inset, -inset));
    return path;
}

QPainterPath ring(QSize size)
{
    const int w = ScrollCaptureControl::borderWidth;
    QPainterPath outer;
    outer.addRect(QRectF(QPoint(), size));
    QPainterPath inner;
    inner.addRect(QRectF(QPoint(), size).adjusted(w, w, -w, -w));
    return outer.subtracted(inner);
}

} // namespace

TEST_F(TranslucentWindows, AroundEachShapeTheScreenShowsWhatItShowedAndNothingIsPrinted)
{
    RadialColorMenu colours(settings);
    const ScreenInfo screen = source->screens().front();
    ScrollCaptureControl scrolling(Rect(100, 80, 400, 250), screen, hotkeyCenter);
    const Shaped windows[] = {
        {"notice",
         [] {
             CopyNotice::show(u"Immagine copiata"_s, nullptr);
             return CopyNotice::current();
         },
         pill},
        {"colour ring",
         [&]() -> QWidget* {
             colours.show(QPoint(900, 250), std::nullopt, [](RGBAColor) {});
             return colours.ring();
         },
         disc},
        {"scrolling frame",
         [&] {
             scrolling.show();
             return &scrolling.frameWindow();
         },
         ring},
    };
    const QRect screenRect(0, 0, programDesktop.width, programDesktop.height);
    for (const Shaped& shaped : windows) {
        SCOPED_TRACE(shaped.name);
        const QImage shownBefore = screenPixels(screenRect);
        QWidget* window = shaped.show();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        // Faded in and painted.
        processEventsFor(500ms);
        const QRect place = window->frameGeometry();
        const QRect around = place.adjusted(-4, -4, 4, 4) & screenRect;
        const QImage shown = screenPixels(screenRect);
        const QPainterPath shape = shaped.shape(place.size()).translated(place.topLeft());
        int aroundChanged = 0;
        int inside = 0;
        int insideChanged = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                const bool changed = shown.pixel(x, y) != shownBefore.pixel(x, y);
                // Pixels on the shape's edge may be either.
                if (!shape.intersects(QRectF(x - 1.0, y - 1.0, 3, 3)))
                    aroundChanged += changed;
                else if (shape.contains(QPointF(x + 0.5, y + 0.5))) {
                    ++inside;
                    insideChanged += changed;
                }
            }
        EXPECT_EQ(aroundChanged, 0) << "pixels around the shape that are not the screen's";
        EXPECT_GT(insideChanged, inside / 2) << "the window shows within its shape";
        window->hide();
        processEventsFor(200ms);
    }
    scrolling.hide();
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

TEST_F(TranslucentWindows, TheAreaOverlayShowsTheScreenUnderItsVeil)
{
    // Live where the screen can show through the overlay, frozen elsewhere.
    settings.set(setting::freezeScreen, false);
    Running running = start(service.captureArea());
    ASSERT_TRUE(waitUntil([] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->geometry() == QRect(0, 0, programDesktop.width, programDesktop.height) &&
                widget->windowHandle() && widget->windowHandle()->isExposed() && QWidget::keyboardGrabber() == widget)
                return true;
        return false;
    }));
    processEventsFor(500ms);
    // The middle of each quadrant, veiled: darker than it is, far from black.
    const QPoint middles[] = {{programDesktop.width / 4, programDesktop.height / 4},
                              {programDesktop.width * 3 / 4, programDesktop.height / 4},
                              {programDesktop.width / 4, programDesktop.height * 3 / 4},
                              {programDesktop.width * 3 / 4, programDesktop.height * 3 / 4}};
    const QImage picture = FixtureWindow::quadrants({programDesktop.width, programDesktop.height});
    for (const QPoint middle : middles) {
        const QRgb shown = screenPixels(QRect(middle, QSize(1, 1))).pixel(0, 0);
        const QRgb under = picture.pixel(middle);
        SCOPED_TRACE(testing::Message() << middle.x() << "," << middle.y() << ": " << std::hex << shown);
        for (const int shift : {16, 8, 0}) {
            const int seen = int(shown >> shift) & 0xff;
            const int there = int(under >> shift) & 0xff;
            EXPECT_LE(seen, there);
            EXPECT_GE(seen, there * 6 / 10);
        }
    }
    ASSERT_TRUE(sendKeys(u"Escape"_s));
    EXPECT_TRUE(running.wait().has_value());
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}
