// The scrolling capture over a page that scrolls between frames and a scripted overlay:
// the stitched rows, every way to end it (the panel's buttons, Escape, the command again,
// the height limit), the busy guard on each way out, and where the panel goes.

#include "app/capture/CaptureService.h"
#include "app/capture/ScrollCaptureControl.h"

#include "app/support/DarkPanel.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "core/analysis/ScrollStitcher.h"
#include "core/imaging/ImageCoding.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/HotkeyCenter.h"
#include "support/ScrollingPage.h"
#include "support/TaskWaits.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace vorlix;
using namespace vorlix::test;
using namespace std::chrono_literals;

namespace {

// One screen showing a page that the user scrolls by `step` pixel rows after each frame;
// `onGrab` runs as a frame is taken, with the number of frames taken so far.
class ScrollingPage final : public ScreenSource {
public:
    ScreenInfo screen;
    // The page row shown at the top of the screen on the next grab. It moves by step only after a
    // grab succeeds, so with top 1000 and step 25 the third frame starts at screen row 1050.
    int top = 0;
    int step = 0;
    // When set, each grab still counts and runs onGrab, then returns grabFailed, so top never
    // moves.
    bool fails = false;
    // Runs before the frame is built, so a test can end or disturb the capture while a frame is
    // being taken; that frame is still returned.
    std::function<void(int)> onGrab;
    int grabs = 0;
    // Every window id passed to activateWindow, in call order.
    std::vector<std::uint32_t> activated;
    std::optional<WindowInfo> active;

    ScreenCapabilities capabilities() const override { return {}; }
    std::vector<ScreenInfo> screens() const override { return {screen}; }
    std::vector<WindowInfo> windowsFrontToBack(const std::set<std::uint32_t>&, OwnWindows) const override { return {}; }
    std::optional<WindowInfo> activeWindow() const override { return active; }
    ScreenGrab grab(const ScreenInfo&, const QRectF& points) override
    {
        ++grabs;
        if (onGrab)
            onGrab(grabs);
        if (fails)
            return ScreenGrabError::grabFailed();
        // Points become device pixels at the screen's ratio, and the frame starts at page row top
        // + pixel y: the area at y 30 and scale 2 starts at 1000 + 60 = 1060.
        const QRect pixels = pixelRect(points, screen.devicePixelRatio);
        QImage frame = pageRows(pixels.width(), top + pixels.y(), pixels.height());
        // The ratio is set so the frame reports its size in points, as a grab of a scaled screen
        // would.
        frame.setDevicePixelRatio(screen.devicePixelRatio);
        top += step;
        return frame;
    }
    WindowGrab grabWindow(std::uint32_t) override { return WindowGrabError{WindowGrabError::Kind::gone}; }
    void activateWindow(std::uint32_t window) override { activated.push_back(window); }
};

class AreaOverlay final : public SelectionOverlay {
public:
    // The overlay answers at once with the given result; an empty result plays the user cancelling
    // the selection.
    explicit AreaOverlay(std::optional<SelectionResult> result) : m_result(std::move(result)) {}
    QCoro::Task<std::optional<SelectionResult>> run() override { co_return std::optional<SelectionResult>(m_result); }
    void close() override {}

private:
    std::optional<SelectionResult> m_result;
};

// Records a test failure and gives nullopt both when the wait returned nothing and when the
// outcome holds a CaptureError. Otherwise it gives the optional shot, which may itself be empty.
std::optional<CapturedShot> shotOf(const std::optional<CaptureOutcome>& outcome)
{
    if (!outcome) {
        ADD_FAILURE() << "the capture did not end";
        return std::nullopt;
    }
    if (const auto* error = std::get_if<CaptureError>(&*outcome)) {
        ADD_FAILURE() << "capture failed: " << error->message.toStdString();
        return std::nullopt;
    }
    return std::get<std::optional<CapturedShot>>(*outcome);
}

// The image is converted to RGB32 and its device pixel ratio reset to 1 before comparing, so a
// stitched image taken at scale 2 is checked row for row against plain pageRows output.
bool sameRows(const QImage& image, const QImage& expected)
{
    QImage a = image.convertToFormat(QImage::Format_RGB32);
    a.setDevicePixelRatio(1);
    return a == expected;
}

// Gives the first button with exactly this title on any visible top-level widget, or nullptr when
// none is shown; tests use nullptr to prove the panel has closed.
QPushButton* shownButton(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            for (QPushButton* button : widget->findChildren<QPushButton*>())
                if (button->text() == title)
                    return button;
    return nullptr;
}

class ScrollCaptureTest : public testing::Test {
protected:
    ScrollCaptureTest()
    {
        // The one 400 × 300 screen at scale 1 and the active window 55 from pid 4242 are what the
        // tests later expect back: window 55 gets the focus again and pid 4242 becomes the shot's
        // source app.
        page.screen = ScreenInfo{.id = 7, .name = "main", .geometry = QRect(0, 0, 400, 300), .devicePixelRatio = 1};
        page.active = WindowInfo{.id = 55,
                                 .title = "page",
                                 .frame = QRect(0, 0, 400, 300),
                                 .pid = 4242,
                                 .ours = false,
                                 .ownerName = "reader",
                                 .applicationID = {}};
    }

    std::unique_ptr<CaptureService> makeService(std::optional<SelectionResult> result)
    {
        return std::make_unique<CaptureService>(
            page, settings, hotkeyCenter,
            [result](SelectionOverlaySetup setup) {
                // Each overlay setup is recorded and the overlay answers with `result`.
                setups.push_back(std::move(setup));
                return std::make_unique<AreaOverlay>(result);
            },
            [] { return QPoint(); });
    }

    SelectionResult area(Rect rect) const { return AreaChosen{Selection{page.screen, rect, {}}}; }

    // Static so the overlay factory, which captures only `result`, can reach it. It persists
    // across tests, so the loop in the first test clears it for each case.
    static inline std::vector<SelectionOverlaySetup> setups;
    ScrollingPage page;
    NotificationCenter center;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), center};
    // The raw pointer is kept after hotkeyCenter takes ownership, so tests can press keys on the
    // grabber it owns. It is declared first so it is set before hotkeyCenter is built.
    FakeHotkeyGrabber* keys = new FakeHotkeyGrabber;
    HotkeyCenter hotkeyCenter{std::unique_ptr<HotkeyGrabber>(keys)};
};

TEST_F(ScrollCaptureTest, FramesScrolledEitherWayJoinIntoThePageRowsTheAreaShowed)
{
    // firstRow and rows are in device pixels.
    struct Case {
        double scale;
        int step;   // pixel rows the page moves after each frame; negative: upwards
        int frames; // "Fatto" is pressed while this frame is taken
        int firstRow;
        int rows;
    };
    // The area is 100 × 80 points from (20, 30); the page starts at row 1000.
    const Case cases[] = {
        {1, 25, 1, 1030, 80},            // "Fatto" at once: the first frame alone
        {1, 25, 5, 1030, 80 + 4 * 25},   // down: new rows at the bottom
        {1, -30, 4, 1030 - 90, 80 + 90}, // up: new rows on top
        {2, 50, 3, 1060, 160 + 100},     // scale 2: whole device pixels
    };
    // One page object serves every case, so its position, step, ratio, grab count and focus record
    // are reset first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        setups.clear();
        page.screen.devicePixelRatio = c.scale;
        page.top = 1000;
        page.step = c.step;
        page.grabs = 0;
        page.activated.clear();
        const std::unique_ptr<CaptureService> service = makeService(area(Rect(20, 30, 100, 80)));
        // Every frame must be taken while the capture runs. On frame c.frames, finishScrolling
        // must report that it ended a running capture; the frame under way is still stitched.
        page.onGrab = [&](int frame) {
            EXPECT_TRUE(service->isCapturing());
            if (frame == c.frames) {
                EXPECT_TRUE(service->finishScrolling());
            }
        };

        const std::optional<CapturedShot> shot = shotOf(start(service->captureScrolling()).wait());

        ASSERT_TRUE(shot);
        const int width = int(100 * c.scale);
        EXPECT_TRUE(sameRows(shot->image, pageRows(width, c.firstRow, c.rows)));
        // The encoded PNG must carry the same number of rows as the image.
        EXPECT_EQ(ImageCoding::decode(shot->pngData).height(), c.rows);
        EXPECT_EQ(shot->kind, CaptureKind::scrolling);
        EXPECT_EQ(shot->pixelsPerPoint, c.scale);
        ASSERT_TRUE(shot->sourceApp);
        EXPECT_EQ(shot->sourceApp->pid, 4242);
        // No frame is taken after the one during which the capture was finished.
        EXPECT_EQ(page.grabs, c.frames) << "no frame after \"Fatto\"";
        EXPECT_EQ(page.activated, std::vector<std::uint32_t>{55}) << "the page's program gets the focus back";
        ASSERT_EQ(setups.size(), 1u);
        EXPECT_EQ(setups[0].mode, SelectionMode::area());
        EXPECT_TRUE(setups[0].frozen.empty()) << "the page is chosen on the live screen";
        EXPECT_FALSE(service->isCapturing());
        // Once the capture is over, finishScrolling reports false.
        EXPECT_FALSE(service->finishScrolling());
        EXPECT_EQ(shownButton("Fatto"), nullptr) << "the panel is gone";
    }
}

TEST_F(ScrollCaptureTest, EveryWayOutWithoutAShotReleasesTheService)
{
    // Each way out here must yield an empty shot rather than an error, even when every frame
    // failed.
    struct Case {
        const char* name;
        bool overlayCancelled = false;
        bool framesFail = false;
        std::function<void()> end; // run while the second frame is taken
    };
    // The Escape press must succeed while the capture runs; afterwards no hotkey registration may
    // remain.
    const auto pressEscape = [this] { EXPECT_TRUE(keys->press(KeyCombo{KeyCode::escape, {}})); };
    // The returned closure looks up the button only when it runs, during the second frame. Its
    // ASSERT leaves only the closure, and the missing button still fails the test.
    const auto click = [](const char* title) {
        return [title] {
            QPushButton* button = shownButton(title);
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    const Case cases[] = {
        {"Annulla", false, false, click("Annulla")},
        {"Escape", false, false, pressEscape},
        {"overlay cancelled", true, false, {}},
        {"every frame failed", false, true, click("Fatto")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.step = 20;
        page.grabs = 0;
        page.fails = c.framesFail;
        page.activated.clear();
        const std::unique_ptr<CaptureService> service =
            makeService(c.overlayCancelled ? std::nullopt : std::optional(area(Rect(0, 0, 50, 50))));
        page.onGrab = [&](int frame) {
            if (frame == 2 && c.end)
                c.end();
        };

        const std::optional<CaptureOutcome> outcome = start(service->captureScrolling()).wait();

        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, CaptureOutcome(std::optional<CapturedShot>()));
        EXPECT_FALSE(service->isCapturing());
        // The page's window gets the focus back even when the selection was cancelled.
        EXPECT_EQ(page.activated, std::vector<std::uint32_t>{55});
        EXPECT_EQ(shownButton("Annulla"), nullptr);
        EXPECT_EQ(hotkeyCenter.registrationCount(), 0u) << "Escape is let go";
        if (!c.overlayCancelled) {
            // The end runs during frame 2, so at least two frames were taken.
            EXPECT_GE(page.grabs, 2);
        }
    }
}

TEST_F(ScrollCaptureTest, CapturesAskedForWhileScrollingGetNothing)
{
    page.step = 10;
    const std::unique_ptr<CaptureService> service = makeService(area(Rect(0, 0, 50, 50)));
    std::optional<CaptureOutcome> second;
    std::optional<CaptureOutcome> third;
    // While the first capture is taking its first frame, a second scrolling capture and a
    // full-screen capture are both asked for. Each must come back with an empty shot, and the
    // first capture must still finish on frame 2 with a shot.
    page.onGrab = [&](int frame) {
        if (frame == 1) {
            second = start(service->captureScrolling()).wait();
            third = start(service->captureFullScreen()).wait();
        }
        if (frame == 2)
            service->finishScrolling();
    };
    const std::optional<CapturedShot> shot = shotOf(start(service->captureScrolling()).wait());
    EXPECT_TRUE(shot);
    EXPECT_EQ(second, CaptureOutcome(std::optional<CapturedShot>()));
    EXPECT_EQ(third, CaptureOutcome(std::optional<CapturedShot>()));
}

// "Fatto" pressed as the pause after a frame runs out: both wake the capture in one turn of
// the event loop, and it ends once with the frames it has. The loop is held past the end of
// the pause so that the press and the pause's end come due together, the press first.
TEST_F(ScrollCaptureTest, FinishingAsTheFramePauseRunsOutEndsTheCaptureOnce)
{
    // Timing: after frame 1, hold fires at half the pause and blocks the loop for a whole pause,
    // until one and a half pauses. The press was due at three quarters and the pause's end at one
    // full pause, so both are overdue together, the press earlier.
    page.top = 0;
    page.step = 10;
    const std::unique_ptr<CaptureService> service = makeService(area(Rect(0, 0, 50, 50)));
    QTimer press;
    press.setSingleShot(true);
    press.setTimerType(Qt::PreciseTimer);
    QObject::connect(&press, &QTimer::timeout, [&] { service->finishScrolling(); });
    QTimer hold;
    hold.setSingleShot(true);
    hold.setTimerType(Qt::PreciseTimer);
    QObject::connect(&hold, &QTimer::timeout, [] { std::this_thread::sleep_for(CaptureService::scrollFramePause); });
    page.onGrab = [&](int frame) {
        if (frame != 1)
            return;
        hold.start(CaptureService::scrollFramePause / 2);
        press.start(CaptureService::scrollFramePause * 3 / 4);
    };

    const std::optional<CapturedShot> shot = shotOf(start(service->captureScrolling()).wait());
    // The loop keeps running one more pause after the result, so a stray second wake-up would show
    // up as an extra grab before the checks.
    processEventsFor(CaptureService::scrollFramePause);

    ASSERT_TRUE(shot);
    // Only the first frame, page rows 0 to 49, makes up the shot.
    EXPECT_EQ(page.grabs, 1);
    EXPECT_TRUE(sameRows(shot->image, pageRows(50, 0, 50)));
    EXPECT_FALSE(service->isCapturing());
}

TEST_F(ScrollCaptureTest, StopsByItselfAtTheHeightLimitKeepingWhatItHas)
{
    // 1000 × 2000 points at scale 2: 4000-row frames, each scrolled 3900 rows on.
    page.screen = ScreenInfo{.id = 7, .name = "tall", .geometry = QRect(0, 0, 20, 2000), .devicePixelRatio = 2};
    // The frames are 40 × 4000 pixels. A 3900-row step leaves a 100-row overlap, so each frame
    // adds 3900 new rows until the height limit stops the capture.
    page.top = 0;
    page.step = 3900;
    const std::unique_ptr<CaptureService> service = makeService(area(Rect(0, 0, 20, 2000)));

    // Many tall frames are needed to reach the limit, hence the longer wait.
    const std::optional<CapturedShot> shot = shotOf(start(service->captureScrolling()).wait(20s));

    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->image.height(), ScrollStitcher::maximumHeight);
    // The result is exactly the limit tall and still runs unbroken from page row 0.
    EXPECT_TRUE(sameRows(shot->image, pageRows(40, 0, ScrollStitcher::maximumHeight)));
    EXPECT_FALSE(service->isCapturing());
}

TEST(ScrollCaptureControl, PanelStaysWithinTheAvailableAreaAndOffTheCapturedAreaWhereThereIsRoom)
{
    const QRect available(0, 30, 1000, 700); // a top bar of 30 pixels
    const QSize panel = ScrollCaptureControl::panelSize;
    struct Case {
        const char* name;
        QRect area;
        QPoint corner;
    };
    // The expectations take the panel as 360 × 44 with a gap of 12. Centred below: x = 500 − 180 =
    // 320, y = 300 + 12 = 312. Above: 400 − 12 − 44 = 344. On the right: 500 + 12 = 512, level
    // with the bottom: 730 − 44 = 686. Left: 550 − 12 − 360 = 178. Edges clamp x to 0 or to 1000 −
    // 360. The top-bar case clamps 80 − 12 − 44 = 24 up to 30.
    const Case cases[] = {
        {"centred below", QRect(300, 100, 400, 200), QPoint(320, 312)},
        {"above when below is too low", QRect(300, 400, 400, 300), QPoint(320, 344)},
        {"just fits below", QRect(300, 100, 400, 730 - 100 - 12 - 44), QPoint(320, 730 - 44)},
        {"whole height: on the right, level with the bottom", QRect(100, 30, 400, 700), QPoint(512, 686)},
        {"whole height, no room on the right: on the left", QRect(550, 30, 400, 700), QPoint(178, 686)},
        {"no room around it: over the area at the top", QRect(300, 30, 400, 700), QPoint(320, 30)},
        {"left edge", QRect(0, 100, 100, 100), QPoint(0, 212)},
        {"right edge", QRect(950, 100, 50, 100), QPoint(1000 - 360, 212)},
        {"not above the top bar", QRect(300, 80, 400, 640), QPoint(320, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint corner = scrollPanelPosition(c.area, panel, ScrollCaptureControl::panelGap, available);
        EXPECT_EQ(corner, c.corner);
        // Whatever the placement, the whole panel stays inside the available area.
        EXPECT_TRUE(available.contains(QRect(corner, panel)));
    }
}

TEST(ScrollCaptureControl, CountShowsWholePointsAndTheFlagsOnlyEverTurnOn)
{
    // Rows become whole points with the fraction dropped: 2401 rows at scale 2 give 1200, 1001 at
    // 1.5 give 667, and a zero ratio gives 0.
    EXPECT_EQ(scrollCountText(2400, 2), "Raccolti 1200 punti in altezza · scorri, poi Fatto");
    EXPECT_EQ(scrollCountText(2401, 2), "Raccolti 1200 punti in altezza · scorri, poi Fatto");
    EXPECT_EQ(scrollCountText(1001, 1.5), "Raccolti 667 punti in altezza · scorri, poi Fatto");
    EXPECT_EQ(scrollCountText(5, 0), "Raccolti 0 punti in altezza · scorri, poi Fatto");

    const ScreenInfo screen{.id = 1, .name = "main", .geometry = QRect(0, 0, 800, 600), .devicePixelRatio = 1};
    HotkeyCenter hotkeys{std::make_unique<FakeHotkeyGrabber>()};
    ScrollCaptureControl control(Rect(100, 100, 200, 200), screen, hotkeys);
    // Before any frame is counted the panel shows the opening prompt.
    EXPECT_EQ(control.countText(), "Scorri la pagina, in basso o in alto…");
    int finished = 0;
    QObject::connect(&control, &ScrollCaptureControl::finished, [&] { ++finished; });
    // Finish then cancel: cancel takes over and a later finish does not undo it. The finished
    // signal fires only once over all three calls.
    control.finish();
    EXPECT_TRUE(control.isFinished());
    EXPECT_FALSE(control.isCancelled());
    control.cancel();
    EXPECT_TRUE(control.isCancelled());
    control.finish();
    EXPECT_TRUE(control.isCancelled());
    EXPECT_EQ(finished, 1);
    // The frame lies wholly outside the area, so that it never enters a frame.
    EXPECT_EQ(control.frameWindow().geometry(), QRect(98, 98, 204, 204));
    // A 200-point area on an 800 × 600 screen leaves room beside it, so the panel does not cover
    // the area.
    EXPECT_FALSE(control.panelCoversArea());
}

// The panel is the dark plate the quick preview has too, over every window, and neither it
// nor its buttons take the keyboard from the scrolled program.
TEST(ScrollCaptureControl, ThePanelIsTheDarkPlateWithButtonsThatLeaveTheKeyboard)
{
    const ScreenInfo screen{.id = 1, .name = "main", .geometry = QRect(0, 0, 800, 600), .devicePixelRatio = 1};
    HotkeyCenter hotkeys{std::make_unique<FakeHotkeyGrabber>()};
    ScrollCaptureControl control(Rect(100, 100, 200, 200), screen, hotkeys);
    control.show();
    QWidget& panel = control.panel();
    // A pixel at x 4 halfway down the grabbed panel must have the plate colour.
    EXPECT_EQ(panel.grab().toImage().pixelColor(4, panel.height() / 2), DarkPanel::plate);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    const QList<QPushButton*> buttons = panel.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (const QPushButton* button : buttons)
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->text().toStdString();
    // The control is hidden so its windows do not stay open after the test.
    control.hide();
}

} // namespace
