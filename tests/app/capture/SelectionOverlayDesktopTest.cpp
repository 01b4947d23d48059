// The selection overlay on a real X server, driven through xdotool as a person drives it:
// drags, clicks on windows, Shift-clicks, the keys, two monitors; and it gives the
// keyboard and the pointer back on every way out.

#include "app/capture/SelectionOverlay.h"
#include "app/capture/SelectionPainter.h"
#include "app/capture/SelectionView.h"
#include "app/capture/SelectionWindows.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "platform/ForeignWindow.h"
#include "platform/X11Source.h"
#include "support/TaskWaits.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/MonitorSplit.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Each test gets a fresh fixture: the X11 screen source, and Settings over a new
// MemoryDefaultsStore, so a setting changed in one test, such as the loupe toggle, does not carry
// into the next.
struct SelectionOverlayOnDesktop : testing::Test {
    std::unique_ptr<ScreenSource> source = x11Source();
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};

    // Builds the setup a capture would hand the overlay. A screen whose grab does not yield a
    // QImage gets no frozen picture, and only window and allInOne modes get the front-to-back
    // window list; area mode gets none.
    SelectionOverlaySetup setup(SelectionMode mode)
    {
        SelectionOverlaySetup setup{.screens = source->screens(), .frozen = {}, .mode = mode, .screenWindows = {}};
        for (const ScreenInfo& screen : setup.screens)
            if (ScreenGrab grab = source->grabScreen(screen); std::holds_alternative<QImage>(grab))
                setup.frozen[screen.id] = std::get<QImage>(grab);
        if (mode.kind == SelectionMode::Kind::window || mode.kind == SelectionMode::Kind::allInOne)
            setup.screenWindows = source->windowsFrontToBack();
        return setup;
    }

    // Counts only visible SelectionView top-level widgets, so an empty result means every view is
    // hidden or gone, not necessarily destroyed.
    static std::vector<SelectionView*> shownViews()
    {
        std::vector<SelectionView*> views;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* view = dynamic_cast<SelectionView*>(widget); view && view->isVisible())
                views.push_back(view);
        return views;
    }

    // Waits until the overlay's windows are up and the key one has the keyboard.
    static bool overlayShown(std::size_t count = 1)
    {
        return waitUntil([&] { return shownViews().size() == count && QWidget::keyboardGrabber(); });
    }

    // Chains everything into one xdotool call. The pointer moves to the start and the optional
    // modifier is held. Button 1 is pressed, then the pointer passes through the midpoint to the
    // end before release, so the overlay sees a motion while the button is down. From (100, 120)
    // to (301, 271) the midpoint is (200, 195) by integer division.
    static bool drag(QPoint from, QPoint to, const QString& modifier = {})
    {
        QStringList arguments = {"mousemove", QString::number(from.x()), QString::number(from.y())};
        if (!modifier.isEmpty())
            arguments << "keydown" << modifier;
        arguments << "mousedown"
                  << "1"
                  << "mousemove" << QString::number((from.x() + to.x()) / 2) << QString::number((from.y() + to.y()) / 2)
                  << "mousemove" << QString::number(to.x()) << QString::number(to.y()) << "mouseup"
                  << "1";
        if (!modifier.isEmpty())
            arguments << "keyup" << modifier;
        // Success means only that xdotool exited with 0; whether the overlay reacted is checked by
        // the caller.
        return runTool("xdotool", arguments).exitCode == 0;
    }

    static QPoint pointer()
    {
        // getmouselocation prints fields like "x:NNN y:NNN …". The text after the colon of the
        // first two space-separated fields is taken, and a missing field reads as 0.
        const QString text = QString::fromUtf8(runTool("xdotool", {"getmouselocation"}).output);
        const QStringList parts = text.split(' ');
        return {parts.value(0).section(':', 1).toInt(), parts.value(1).section(':', 1).toInt()};
    }
};

TEST_F(SelectionOverlayOnDesktop, DraggedAreaIsChosenAndItsWindowsStayUntilClosed)
{
    std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(setup(SelectionMode::area()), settings);
    Running running = start(overlay->run());
    ASSERT_TRUE(overlayShown());
    // While the overlay holds the grab, another X client must fail to take the keyboard and
    // pointer.
    EXPECT_FALSE(ForeignClient().canGrabInput()) << "the overlay holds keyboard and pointer";

    // The rect's size is end minus start: 301 − 100 = 201 wide, 271 − 120 = 151 high.
    ASSERT_TRUE(drag(QPoint(100, 120), QPoint(301, 271)));
    const std::optional<std::optional<SelectionResult>> result = running.wait();
    ASSERT_TRUE(result && *result);
    const auto* area = std::get_if<AreaChosen>(&**result);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->selection.rect, Rect(100, 120, 201, 151));
    EXPECT_EQ(area->selection.screen, source->screens().front());
    // One number per shown overlay window; with a single screen there is one.
    ASSERT_EQ(area->selection.overlayWindowNumbers.size(), 1u);
    EXPECT_EQ(shownViews().size(), 1u) << "an area leaves the overlay showing for the capture";
    EXPECT_TRUE(ForeignClient().canGrabInput()) << "input is given back with the answer";

    // An area result leaves the view up for the capture, so only close() hides it.
    overlay->close();
    EXPECT_TRUE(shownViews().empty());
}

TEST_F(SelectionOverlayOnDesktop, EscapeAndRightClickCancelAndGiveInputBack)
{
    // Each way of cancelling gets its own overlay. An engaged outer optional means run() finished;
    // an empty inner one means cancelled.
    for (const QString& how : {QStringLiteral("key"), QStringLiteral("click")}) {
        SCOPED_TRACE(how.toStdString());
        std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(setup(SelectionMode::area()), settings);
        Running running = start(overlay->run());
        ASSERT_TRUE(overlayShown());
        // Button 3 is the right button.
        ASSERT_TRUE(how == "key" ? sendKeys("Escape") : click(3));
        const std::optional<std::optional<SelectionResult>> result = running.wait();
        ASSERT_TRUE(result);
        EXPECT_FALSE(*result);
        EXPECT_TRUE(shownViews().empty());
        EXPECT_TRUE(ForeignClient().canGrabInput());
    }
}

TEST_F(SelectionOverlayOnDesktop, KeptWindowShowsAboveWindowsMadeAfterIt)
{
    // The same SelectionWindows is handed to both overlays, so the second reuses windows kept from
    // the first.
    SelectionWindows windows(settings);
    {
        std::unique_ptr<SelectionOverlay> overlay =
            makeSelectionOverlay(setup(SelectionMode::area()), settings, &windows);
        Running running = start(overlay->run());
        ASSERT_TRUE(overlayShown());
        ASSERT_TRUE(sendKeys("Escape"));
        ASSERT_TRUE(running.wait());
    }
    ForeignClient client;
    // The red window is made after the first overlay's windows exist, and its pixel is checked
    // before the second overlay starts.
    client.showUnmanaged(QRect(40, 40, 100, 100), Qt::red);
    const auto shownAt = [&](QPoint point) {
        const ScreenGrab grab = source->grab(source->screens().front(), QRectF(point, QSizeF(1, 1)));
        return std::get<QImage>(grab).pixel(0, 0);
    };
    ASSERT_EQ(shownAt(QPoint(90, 90)), qRgb(255, 0, 0));

    std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(setup(SelectionMode::area()), settings, &windows);
    Running running = start(overlay->run());
    ASSERT_TRUE(overlayShown());
    // The point stays pure red only if the reused overlay window is left below the newer red one.
    EXPECT_TRUE(waitUntil([&] { return shownAt(QPoint(90, 90)) != qRgb(255, 0, 0); }))
        << "the veiled overlay covers the window";
    ASSERT_TRUE(sendKeys("Escape"));
    ASSERT_TRUE(running.wait());
}

TEST_F(SelectionOverlayOnDesktop, ArrowKeysMoveThePointerOnePixelOrTenWithShift)
{
    std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(setup(SelectionMode::area()), settings);
    Running running = start(overlay->run());
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(movePointer(200, 200));
    // Waiting until the view records (200, 200) makes the arrow keys start from a known point.
    ASSERT_TRUE(waitUntil([] { return shownViews().front()->state().mouse == QPointF(200, 200); }));

    ASSERT_TRUE(sendKeys("Right"));
    EXPECT_TRUE(waitUntil([] { return pointer() == QPoint(201, 200); })) << pointer().x();
    ASSERT_TRUE(sendKeys("shift+Down"));
    // Shift moves by ten: y goes from 200 to 210, while x keeps the 201 from the plain Right.
    EXPECT_TRUE(waitUntil([] { return pointer() == QPoint(201, 210); })) << pointer().y();
    EXPECT_EQ(shownViews().front()->state().mouse, QPointF(201, 210));

    ASSERT_TRUE(sendKeys("Escape"));
    EXPECT_TRUE(running.wait());
}

TEST_F(SelectionOverlayOnDesktop, LTogglesTheLoupeForLaterOverlaysAndFTakesTheScreen)
{
    // A fresh settings store starts with the loupe on.
    ASSERT_TRUE(settings.get(setting::showsLoupe));
    std::unique_ptr<SelectionOverlay> first = makeSelectionOverlay(setup(SelectionMode::allInOne()), settings);
    Running running = start(first->run());
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(sendKeys("l"));
    EXPECT_TRUE(waitUntil([&] { return !settings.get(setting::showsLoupe); }));
    // With one screen, F chooses the front screen.
    ASSERT_TRUE(sendKeys("f"));
    const std::optional<std::optional<SelectionResult>> result = running.wait();
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(**result, SelectionResult(FullScreenChosen{source->screens().front()}));
    EXPECT_TRUE(shownViews().empty()) << "a full screen closes the overlay at once";

    // The second overlay reads the setting when it is made, so the L pressed in the first one
    // shows here as no loupe.
    std::unique_ptr<SelectionOverlay> second = makeSelectionOverlay(setup(SelectionMode::area()), settings);
    Running again = start(second->run());
    ASSERT_TRUE(overlayShown());
    EXPECT_FALSE(shownViews().front()->state().showsLoupe);
    ASSERT_TRUE(sendKeys("Escape"));
    EXPECT_TRUE(again.wait());
}

TEST_F(SelectionOverlayOnDesktop, ClickPicksTheWindowUnderThePointerAndShiftCollectsSeveral)
{
    ForeignClient other;
    // The back window covers x 100–400, y 100–300; the front one covers x 250–550, y 200–400.
    const xcb_window_t back = other.show(QRect(100, 100, 300, 200), Qt::red, "back", {}, true);
    const xcb_window_t front = other.show(QRect(250, 200, 300, 200), Qt::blue, "front", {}, true);

    {
        std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(setup(SelectionMode::window()), settings);
        Running running = start(overlay->run());
        ASSERT_TRUE(overlayShown());
        // (300, 250) lies in both windows; the front one must win.
        ASSERT_TRUE(movePointer(300, 250));
        ASSERT_TRUE(click(1));
        const std::optional<std::optional<SelectionResult>> result = running.wait();
        ASSERT_TRUE(result && *result);
        EXPECT_EQ(**result, SelectionResult(WindowsChosen{{front}})) << "the front one where both lie";
    }
    {
        std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(setup(SelectionMode::window()), settings);
        Running running = start(overlay->run());
        ASSERT_TRUE(overlayShown());
        const auto shiftClick = [](int x, int y) {
            return runTool("xdotool", {"mousemove", QString::number(x), QString::number(y), "keydown", "shift", "click",
                                       "1", "keyup", "shift"})
                       .exitCode == 0;
        };
        // Traced: (150, 150) is only in the back window, so it is picked. (500, 350) is only in
        // the front one, so it is picked. The third click removes back and the fourth adds it
        // again. The result lists front before back, the order in which they were last picked.
        ASSERT_TRUE(shiftClick(150, 150));
        ASSERT_TRUE(shiftClick(500, 350));
        ASSERT_TRUE(shiftClick(150, 150)); // picked again: taken out
        ASSERT_TRUE(shiftClick(150, 150));
        EXPECT_TRUE(waitUntil([] { return shownViews().front()->state().chosen.size() == 2; }));
        // Shift-clicks only gather windows; Return ends the choice.
        EXPECT_FALSE(running.isDone()) << "Shift-clicks keep the overlay open";
        ASSERT_TRUE(sendKeys("Return"));
        const std::optional<std::optional<SelectionResult>> result = running.wait();
        ASSERT_TRUE(result && *result);
        EXPECT_EQ(**result, SelectionResult(WindowsChosen{{front, back}}));
    }
    other.destroy(front);
    other.destroy(back);
}

// A click on a window of the program itself takes nothing: the hint says so at once, and the
// overlay waits for the next click, which takes the window under it even before the pointer's
// move there has been seen.
TEST_F(SelectionOverlayOnDesktop, AClickOnOurWindowIsExplainedAndTheNextClickTakesAWindowAtOnce)
{
    ForeignClient other;
    const xcb_window_t foreign = other.show(QRect(500, 100, 300, 200), Qt::red, "altra", {}, true);
    // The program's own window sits at x 100–400, y 100–300, under the pointer at (250, 200).
    QWidget ours;
    ours.setWindowTitle(QStringLiteral("nostra"));
    ours.setGeometry(100, 100, 300, 200);
    ours.show();
    ASSERT_TRUE(waitForWindow(QStringLiteral("nostra")));
    processEventsFor(300ms);

    for (const SelectionMode& mode : {SelectionMode::window(), SelectionMode::allInOne()}) {
        SCOPED_TRACE(int(mode.kind));
        ASSERT_TRUE(movePointer(250, 200));
        // The windows the capture offers: this program's are listed too, to hide what they cover.
        SelectionOverlaySetup picking = setup(mode);
        // The list is replaced with one that includes this program's windows, and the next line
        // checks that at least one is marked as ours.
        picking.screenWindows = source->windowsFrontToBack({}, OwnWindows::listed);
        ASSERT_TRUE(std::ranges::any_of(picking.screenWindows, [](const WindowInfo& w) { return w.ours; }));
        std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(std::move(picking), settings);
        Running running = start(overlay->run());
        ASSERT_TRUE(overlayShown());
        // The hint before the refused click, kept to show that the click changed it.
        const QString explained = hintText(shownViews().front()->state());

        ASSERT_TRUE(click(1));
        EXPECT_TRUE(waitUntil([&] { return shownViews().front()->state().refused.has_value(); }));
        const QString hint = hintText(shownViews().front()->state());
        EXPECT_NE(hint, explained);
        // The hint starts with the Italian text for the windows of this program.
        EXPECT_TRUE(hint.startsWith(QStringLiteral("Le finestre di "))) << hint.toStdString();
        EXPECT_FALSE(running.isDone()) << "the overlay waits for another window";

        // Onto the other window and a click in the same breath.
        ASSERT_EQ(runTool("xdotool", {"mousemove", "650", "200", "click", "1"}).exitCode, 0);
        const std::optional<std::optional<SelectionResult>> result = running.wait();
        ASSERT_TRUE(result && *result);
        // The foreign window spans x 500–800, y 100–300, so (650, 200) lies inside it.
        EXPECT_EQ(**result, SelectionResult(WindowsChosen{{foreign}}));
    }
    other.destroy(foreign);
}

TEST_F(SelectionOverlayOnDesktop, EachMonitorHasItsOverlayAndTheOneUnderThePointerTakesTheKeys)
{
    // The front screen is split into two monitors; half is the x where the right one begins.
    const MonitorSplit split(source->screens().front().name);
    ASSERT_TRUE(split.isSplit());
    const int half = MonitorSplit::half();
    const std::vector<ScreenInfo> screens = source->screens();
    ASSERT_EQ(screens.size(), 2u);

    // Starting the overlay with the pointer on the right monitor makes that monitor's view take
    // the keys, so F chooses screens[1].
    ASSERT_TRUE(movePointer(half + 50, 50));
    {
        std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(setup(SelectionMode::allInOne()), settings);
        Running running = start(overlay->run());
        ASSERT_TRUE(overlayShown(2));
        ASSERT_TRUE(sendKeys("f"));
        const std::optional<std::optional<SelectionResult>> result = running.wait();
        ASSERT_TRUE(result && *result);
        EXPECT_EQ(**result, SelectionResult(FullScreenChosen{screens[1]}));
    }
    {
        // The keys follow the pointer on to the other monitor.
        ASSERT_TRUE(movePointer(50, 50));
        std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(setup(SelectionMode::allInOne()), settings);
        Running running = start(overlay->run());
        ASSERT_TRUE(overlayShown(2));
        // The pointer moves only after the overlay is up, so the keyboard grab must move from the
        // left view to the one whose left edge is half.
        ASSERT_TRUE(movePointer(half + 60, 60));
        EXPECT_TRUE(waitUntil([&] {
            const QWidget* holder = QWidget::keyboardGrabber();
            return holder && holder->geometry().left() == half;
        })) << "the keys stayed on the left monitor";
        ASSERT_TRUE(sendKeys("f"));
        const std::optional<std::optional<SelectionResult>> result = running.wait();
        ASSERT_TRUE(result && *result);
        EXPECT_EQ(**result, SelectionResult(FullScreenChosen{screens[1]}));
    }
    {
        std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(setup(SelectionMode::area()), settings);
        Running running = start(overlay->run());
        ASSERT_TRUE(overlayShown(2));
        // The drag lies wholly on the right monitor. Subtracting half from both ends gives the
        // rect (40, 30) with size 100 × 80 in that screen's own points.
        ASSERT_TRUE(drag(QPoint(half + 40, 30), QPoint(half + 140, 110)));
        const std::optional<std::optional<SelectionResult>> result = running.wait();
        ASSERT_TRUE(result && *result);
        const auto* area = std::get_if<AreaChosen>(&**result);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->selection.screen, screens[1]);
        EXPECT_EQ(area->selection.rect, Rect(40, 30, 100, 80)) << "in the points of its own screen";
        // Both monitors' overlay windows are reported, one each.
        EXPECT_EQ(area->selection.overlayWindowNumbers.size(), 2u);
        overlay->close();
    }
}

TEST_F(SelectionOverlayOnDesktop, NoScreenEndsAtOnceAsCancelled)
{
    // With no screens, run() completes before any event is processed and reports a cancel.
    std::unique_ptr<SelectionOverlay> overlay = makeSelectionOverlay(
        {.screens = {}, .frozen = {}, .mode = SelectionMode::area(), .screenWindows = {}}, settings);
    Running running = start(overlay->run());
    EXPECT_TRUE(running.isDone());
    const std::optional<std::optional<SelectionResult>> result = running.wait();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

} // namespace
