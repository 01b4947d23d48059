// The capture service over a fake screen source and a scripted overlay: the busy guard,
// frozen crops and live grabs, window shots, cancels, repeats, delays, failures, the wait
// for a leaving window's place to show what it covered, the program's menus, tool tips and
// preview kept out of the shots, and the Wayland path over one desktop picture.

#include "app/capture/CaptureService.h"

#include "app/support/Beeper.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "core/imaging/ImageCoding.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/FakeScreenSource.h"
#include "platform/HotkeyCenter.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace vorlix;
using namespace std::chrono_literals;

namespace vorlix {

void PrintTo(const CaptureError& error, std::ostream* out)
{
    *out << "CaptureError(" << int(error.kind) << ", " << error.message.toStdString() << ")";
}

} // namespace vorlix

namespace {

// What the overlay answers, and what the service did with the overlays it built.
struct OverlayScript {
    std::optional<SelectionResult> result;
    // The answer comes on a later turn of the event loop, so other requests can arrive.
    bool answersLater = false;
    // Runs while the overlay is shown, before it answers.
    std::function<void()> whileShown;

    std::vector<SelectionOverlaySetup> setups;
    int closes = 0;
    std::function<void()> onFirstClose;
};

class ScriptedOverlay final : public SelectionOverlay {
public:
    explicit ScriptedOverlay(OverlayScript& script) : m_script(script) {}

    QCoro::Task<std::optional<SelectionResult>> run() override
    {
        if (m_script.answersLater)
            co_await QCoro::sleepFor(1ms);
        if (m_script.whileShown)
            m_script.whileShown();
        // A copy: co_return of an lvalue moves from it.
        co_return std::optional<SelectionResult>(m_script.result);
    }
    void close() override
    {
        if (++m_script.closes == 1 && m_script.onFirstClose)
            m_script.onFirstClose();
    }

private:
    OverlayScript& m_script;
};

// Every pixel tells where it is: red = x, green = y, blue = the screen's tint.
QImage patterned(QSize size, int tint, double ratio)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, tint));
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage plain(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

bool samePixels(const QImage& a, const QImage& b)
{
    QImage first = a.convertToFormat(QImage::Format_RGB32);
    QImage second = b.convertToFormat(QImage::Format_RGB32);
    first.setDevicePixelRatio(1);
    second.setDevicePixelRatio(1);
    return first.size() == second.size() && first == second;
}

template <class T>
T waited(QCoro::Task<T>& task)
{
    return QCoro::waitFor(task);
}

template <class T>
T waited(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(task);
}

std::optional<CapturedShot> shotOf(const CaptureOutcome& outcome)
{
    if (const auto* error = std::get_if<CaptureError>(&outcome)) {
        ADD_FAILURE() << "capture failed: " << error->message.toStdString();
        return std::nullopt;
    }
    return std::get<std::optional<CapturedShot>>(outcome);
}

std::vector<CapturedShot> shotsOf(const CaptureListOutcome& outcome)
{
    if (const auto* error = std::get_if<CaptureError>(&outcome)) {
        ADD_FAILURE() << "capture failed: " << error->message.toStdString();
        return {};
    }
    return std::get<std::vector<CapturedShot>>(outcome);
}

std::optional<CaptureError> errorOf(const CaptureOutcome& outcome)
{
    if (const auto* error = std::get_if<CaptureError>(&outcome))
        return *error;
    return std::nullopt;
}

std::optional<CaptureError> errorOf(const CaptureListOutcome& outcome)
{
    if (const auto* error = std::get_if<CaptureError>(&outcome))
        return *error;
    return std::nullopt;
}

// Two screens side by side: a 100 × 50 point screen at scale 2 and an 80 × 60 one at scale 1.
const ScreenInfo wide{.id = 1, .name = "wide", .geometry = QRect(0, 0, 100, 50), .devicePixelRatio = 2};
const ScreenInfo side{.id = 2, .name = "side", .geometry = QRect(100, 0, 80, 60), .devicePixelRatio = 1};

WindowInfo window(std::uint32_t id, std::optional<std::int64_t> pid, const QString& owner, bool ours = false)
{
    return WindowInfo{.id = id,
                      .title = "window " + QString::number(id),
                      .frame = QRect(10, 10, 60, 30),
                      .pid = pid,
                      .ours = ours,
                      .ownerName = owner,
                      .applicationID = {}};
}

class CaptureServiceTest : public testing::Test {
protected:
    CaptureServiceTest()
    {
        source.addScreen(wide, wideScreen);
        source.addScreen(side, sideScreen);
    }

    std::unique_ptr<CaptureService> makeService(ScreenSource& screens)
    {
        return std::make_unique<CaptureService>(
            screens, settings, hotkeyCenter,
            [this](SelectionOverlaySetup setup) {
                script.setups.push_back(std::move(setup));
                return std::make_unique<ScriptedOverlay>(script);
            },
            [this] { return pointer; });
    }

    // How long, in milliseconds, a service over `screen` waits until `frame` shows again what
    // the screen showed when the service first looked.
    qint64 msUntilUncovered(ScreenSource& screen, QRect frame)
    {
        const std::unique_ptr<CaptureService> leavingService = makeService(screen);
        const std::optional<ScreensShown> before = leavingService->screensShown();
        EXPECT_TRUE(before);
        if (!before)
            return -1;
        QElapsedTimer elapsed;
        elapsed.start();
        waited(leavingService->untilUncovered(frame, *before));
        return elapsed.elapsed();
    }

    // The next overlay answers `result`, after running `whileShown`, on a later turn of
    // the event loop when `later`.
    void answer(std::optional<SelectionResult> result, std::function<void()> whileShown = {}, bool later = false)
    {
        script = OverlayScript();
        script.result = std::move(result);
        script.whileShown = std::move(whileShown);
        script.answersLater = later;
    }

    static SelectionResult areaOn(const ScreenInfo& screen, Rect rect)
    {
        return AreaChosen{Selection{screen, rect, {901, 902}}};
    }

    const QImage wideScreen = patterned(QSize(200, 100), 10, 2);
    const QImage sideScreen = patterned(QSize(80, 60), 20, 1);
    FakeScreenSource source;
    NotificationCenter center;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), center};
    HotkeyCenter hotkeyCenter{std::make_unique<FakeHotkeyGrabber>()};
    OverlayScript script;
    QPoint pointer{10, 10};
    std::unique_ptr<CaptureService> service = makeService(source);
};

TEST_F(CaptureServiceTest, AreaIsCutFromTheFrozenPictureAlongWholePixels)
{
    struct Case {
        Rect points;
        QRect pixels;
    };
    const Case cases[] = {
        {Rect(10, 5, 20, 10), QRect(20, 10, 40, 20)},
        // 20.5 → 20 and 61.5 → 62 across, 10.6 → 10 and 30.8 → 31 down: the far edges go out.
        {Rect(10.25, 5.3, 20.5, 10.1), QRect(20, 10, 42, 21)},
        {Rect(0, 0, 100, 50), QRect(0, 0, 200, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.origin.x);
        answer(areaOn(wide, c.points));
        const int grabsBefore = source.grabCount();

        const std::optional<CapturedShot> shot = shotOf(waited(service->captureArea()));

        ASSERT_TRUE(shot);
        EXPECT_TRUE(samePixels(shot->image, wideScreen.copy(c.pixels)));
        EXPECT_EQ(shot->image.devicePixelRatio(), 2);
        EXPECT_EQ(shot->pixelsPerPoint, 2);
        EXPECT_EQ(shot->kind, CaptureKind::area);
        const std::optional<QImage> decoded = ImageCoding::decode(shot->pngData);
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(samePixels(*decoded, shot->image));
        // One grab per screen to freeze them, none after the choice; right after another
        // capture, first a look at each screen its overlay covered.
        EXPECT_EQ(source.grabCount() - grabsBefore, &c == cases ? 2 : 4);
        ASSERT_EQ(script.setups.size(), 1u);
        EXPECT_EQ(script.setups[0].frozen.size(), 2u);
        EXPECT_EQ(script.setups[0].mode, SelectionMode::area());
        EXPECT_TRUE(script.setups[0].screenWindows.empty());
        EXPECT_GE(script.closes, 1);
        EXPECT_EQ(service->lastArea(), (CaptureArea{wide.id, c.points}));
        EXPECT_FALSE(service->isCapturing());
    }
}

TEST_F(CaptureServiceTest, WithoutFreezingAnAreaIsGrabbedLiveAndWindowModeNeverFreezes)
{
    settings.set(setting::freezeScreen, false);
    answer(areaOn(side, Rect(10, 20, 30, 15)));
    int grabsBeforeShown = -1;
    int grabsWhileShown = -1;
    script.whileShown = [&] { grabsBeforeShown = source.grabCount(); };
    script.onFirstClose = [&] { grabsWhileShown = source.grabCount() - grabsBeforeShown; };

    const std::optional<CapturedShot> shot = shotOf(waited(service->captureArea()));

    ASSERT_TRUE(shot);
    EXPECT_TRUE(script.setups.at(0).frozen.empty());
    // What the screens show is looked at once before the overlay covers them. A grab sees
    // what is on the screen: the overlay is taken off first, and the area looked at until it
    // shows again what lay under the overlay (here, where the overlay never showed, until
    // it has held still), then grabbed.
    EXPECT_EQ(grabsBeforeShown, int(source.screens().size()));
    EXPECT_EQ(grabsWhileShown, 0);
    EXPECT_GE(source.grabCount() - grabsBeforeShown, 2);
    EXPECT_TRUE(samePixels(shot->image, sideScreen.copy(10, 20, 30, 15)));
    EXPECT_EQ(shot->pixelsPerPoint, 1);

    settings.set(setting::freezeScreen, true);
    source.addWindow(window(11, 500, "editor"), plain(QSize(60, 30), Qt::red));
    answer(WindowsChosen{{11}});
    const std::vector<CapturedShot> shots = shotsOf(waited(service->captureWithOverlay(SelectionMode::window())));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(script.setups.at(0).frozen.empty());
    ASSERT_EQ(script.setups[0].screenWindows.size(), 1u);
    EXPECT_EQ(script.setups[0].screenWindows[0].id, 11u);
}

TEST_F(CaptureServiceTest, AScreenThatCouldNotBeFrozenIsGrabbedLive)
{
    source.setGrabFails(side.id, true);
    answer(areaOn(side, Rect(5, 5, 10, 10)), [&] { source.setGrabFails(side.id, false); });

    const std::optional<CapturedShot> shot = shotOf(waited(service->captureArea()));

    ASSERT_TRUE(shot);
    const SelectionOverlaySetup& setup = script.setups.at(0);
    EXPECT_EQ(setup.frozen.size(), 1u);
    EXPECT_TRUE(setup.frozen.contains(wide.id));
    EXPECT_EQ(source.grabCount(), 3); // two freezes (one failed), one live grab
    EXPECT_TRUE(samePixels(shot->image, sideScreen.copy(5, 5, 10, 10)));

    // A live grab that fails is passed up, the overlay closed and the flag cleared.
    source.setGrabFails(side.id, true);
    answer(areaOn(side, Rect(5, 5, 10, 10)));
    const CaptureOutcome failed = waited(service->captureArea());
    ASSERT_TRUE(errorOf(failed));
    EXPECT_EQ(errorOf(failed)->kind, CaptureError::Kind::platform);
    EXPECT_EQ(errorOf(failed)->message, ScreenGrabError::grabFailed().message());
    EXPECT_GE(script.closes, 1);
    EXPECT_FALSE(service->isCapturing());
}

TEST_F(CaptureServiceTest, AFullScreenChoiceReusesTheFrozenPictureWhole)
{
    answer(FullScreenChosen{wide});

    const std::vector<CapturedShot> shots = shotsOf(waited(service->captureWithOverlay(SelectionMode::allInOne())));

    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(source.grabCount(), 2);
    EXPECT_TRUE(samePixels(shots[0].image, wideScreen));
    EXPECT_EQ(shots[0].kind, CaptureKind::fullScreen);
    EXPECT_EQ(shots[0].pixelsPerPoint, 2);
    EXPECT_EQ(service->lastArea(), std::nullopt);
    EXPECT_GE(script.closes, 1);
}

TEST_F(CaptureServiceTest, PickedWindowsAreShotInOrderSkippingClosedOnes)
{
    source.addWindow(window(11, 500, "editor"), plain(QSize(60, 30), Qt::red));
    source.addWindow(window(12, 600, "viewer"), plain(QSize(60, 30), Qt::green));
    source.addWindow(window(13, std::nullopt, ""), plain(QSize(60, 30), Qt::blue));
    answer(WindowsChosen{{13, 12, 11}}, [&] { source.removeWindow(12); });

    const std::vector<CapturedShot> shots = shotsOf(waited(service->captureWithOverlay(SelectionMode::window())));

    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].image.pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(shots[1].image.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(shots[0].kind, CaptureKind::window);
    EXPECT_EQ(shots[1].kind, CaptureKind::window);
    EXPECT_EQ(shots[0].sourceApp, (SourceApplication{std::nullopt, "", 13, {}}));
    EXPECT_EQ(shots[1].sourceApp, (SourceApplication{500, "editor", 11, {}}));
    EXPECT_GE(script.closes, 1);

    answer(WindowsChosen{{12}});
    EXPECT_TRUE(shotsOf(waited(service->captureWithOverlay(SelectionMode::window()))).empty());
    EXPECT_FALSE(service->isCapturing());
}

// Without a compositing manager only the screen shows a window: where nothing lay over it,
// its shot is cut from the frozen picture, never from the screen the overlay has just left,
// or taken live when no overlay was shown; a covered window is refused with the reason, and
// the program's own windows are offered only to hide what lies behind them.
TEST_F(CaptureServiceTest, WindowsWhosePixelsNoCompositorKeepsComeFromAnUncoveredScreenOrAreRefused)
{
    source.setWindowPixelsKept(false);
    WindowInfo covered = window(12, 600, "viewer");
    covered.obscured = true;
    source.addWindow(window(30, 700, "vorlix", true), plain(QSize(60, 30), Qt::black));
    source.addWindow(window(11, 500, "editor"), plain(QSize(60, 30), Qt::red));
    source.addWindow(covered, plain(QSize(60, 30), Qt::green));
    const QImage frame = wideScreen.copy(20, 20, 120, 60); // (10, 10, 60, 30) at scale 2

    answer(WindowsChosen{{30, 11}}, [&] { source.setGrabFails(wide.id, true); });
    const std::vector<CapturedShot> shots = shotsOf(waited(service->captureWithOverlay(SelectionMode::allInOne())));
    source.setGrabFails(wide.id, false);
    ASSERT_EQ(shots.size(), 1u) << "ours is never taken";
    EXPECT_TRUE(samePixels(shots[0].image, frame));
    EXPECT_EQ(shots[0].pixelsPerPoint, 2);
    const std::vector<WindowInfo>& offered = script.setups.at(0).screenWindows;
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_TRUE(offered[0].ours);

    answer(WindowsChosen{{11, 12}});
    EXPECT_EQ(errorOf(waited(service->captureWithOverlay(SelectionMode::allInOne()))), CaptureError::windowCovered());
    // The window mode shows the live screen here: no picture from before the overlay.
    answer(WindowsChosen{{11}});
    EXPECT_EQ(errorOf(waited(service->captureWithOverlay(SelectionMode::window()))), CaptureError::windowCovered());
    EXPECT_FALSE(service->isCapturing());

    source.setActiveWindow(11);
    const std::optional<CapturedShot> active = shotOf(waited(service->captureActiveWindow()));
    ASSERT_TRUE(active);
    EXPECT_TRUE(samePixels(active->image, frame));
    source.setActiveWindow(12);
    EXPECT_EQ(errorOf(waited(service->captureActiveWindow())), CaptureError::windowCovered());
}

TEST_F(CaptureServiceTest, ACancelGivesNothingAndReactivatesTheWindowThatWasActive)
{
    source.addWindow(window(11, 500, "editor"));
    source.addWindow(window(12, 600, "viewer"));
    source.setActiveWindow(11);
    answer(std::nullopt, [&] { source.setActiveWindow(12); });

    EXPECT_TRUE(shotsOf(waited(service->captureWithOverlay(SelectionMode::area()))).empty());

    EXPECT_EQ(source.activationRequests(), std::vector<std::uint32_t>{11});
    EXPECT_GE(script.closes, 1);
    EXPECT_FALSE(service->isCapturing());
}

TEST_F(CaptureServiceTest, ARequestWhileCapturingIsDroppedAndTheRunningCaptureGoesOn)
{
    source.addWindow(window(11, 500, "editor"), plain(QSize(60, 30), Qt::red));
    source.setActiveWindow(11);
    answer(areaOn(wide, Rect(1, 1, 10, 10)), {}, true);

    QCoro::Task<CaptureOutcome> running = service->captureArea();
    ASSERT_TRUE(service->isCapturing());
    const int grabs = source.grabCount();
    EXPECT_EQ(shotOf(waited(service->captureFullScreen())), std::nullopt);
    EXPECT_EQ(shotOf(waited(service->captureActiveWindow())), std::nullopt);
    EXPECT_EQ(shotOf(waited(service->captureRepeatArea())), std::nullopt);
    EXPECT_TRUE(shotsOf(waited(service->captureWithOverlay(SelectionMode::window()))).empty());
    EXPECT_EQ(source.grabCount(), grabs);
    EXPECT_EQ(script.setups.size(), 1u);
    EXPECT_TRUE(service->isCapturing());

    const std::optional<CapturedShot> shot = shotOf(waited(running));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->kind, CaptureKind::area);
    EXPECT_EQ(shot->sourceApp, (SourceApplication{500, "editor", 11, {}}));
    EXPECT_FALSE(service->isCapturing());
}

TEST_F(CaptureServiceTest, EncodingLeavesTheEventLoopRunningAndKeepsTheCaptureBusy)
{
    answer(FullScreenChosen{wide});

    QCoro::Task<CaptureListOutcome> encoding = service->captureWithOverlay(SelectionMode::allInOne());

    // The overlay has answered; the shot is being encoded on another thread.
    EXPECT_FALSE(encoding.isReady());
    EXPECT_TRUE(service->isCapturing());
    EXPECT_TRUE(shotsOf(waited(service->captureWithOverlay(SelectionMode::area()))).empty());
    const std::vector<CapturedShot> shots = shotsOf(waited(encoding));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FALSE(shots[0].pngData.isEmpty());
    EXPECT_FALSE(service->isCapturing());
    EXPECT_EQ(script.setups.size(), 1u);
}

TEST_F(CaptureServiceTest, RepeatUsesTheRememberedAreaElseOpensTheOverlay)
{
    answer(areaOn(side, Rect(4, 6, 20, 10)));
    const std::optional<CapturedShot> first = shotOf(waited(service->captureRepeatArea()));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, CaptureKind::area);
    EXPECT_EQ(script.setups.size(), 1u);

    const int grabs = source.grabCount();
    const std::optional<CapturedShot> again = shotOf(waited(service->captureRepeatArea()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, CaptureKind::repeatArea);
    EXPECT_EQ(script.setups.size(), 1u);
    // A look at each screen the overlay covered a moment ago, then the area's grab.
    EXPECT_EQ(source.grabCount(), grabs + int(source.screens().size()) + 1);
    EXPECT_TRUE(samePixels(again->image, sideScreen.copy(4, 6, 20, 10)));
    EXPECT_EQ(service->lastArea(), (CaptureArea{side.id, Rect(4, 6, 20, 10)}));

    // The remembered screen is gone: the overlay again.
    source.removeScreen(side.id);
    answer(areaOn(wide, Rect(0, 0, 5, 5)));
    const std::optional<CapturedShot> fallback = shotOf(waited(service->captureRepeatArea()));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->kind, CaptureKind::area);
    EXPECT_EQ(script.setups.size(), 1u);
    EXPECT_EQ(service->lastArea(), (CaptureArea{wide.id, Rect(0, 0, 5, 5)}));
}

TEST_F(CaptureServiceTest, ADelayedShotIsTheScreenUnderThePointerAndDoesNotHoldTheFlagWhileWaiting)
{
    pointer = QPoint(150, 30);
    QCoro::Task<CaptureOutcome> delayed = service->captureDelayed(50ms);
    EXPECT_FALSE(service->isCapturing());
    EXPECT_EQ(source.grabCount(), 0);

    const std::optional<CapturedShot> shot = shotOf(waited(delayed));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->kind, CaptureKind::delayed);
    EXPECT_TRUE(samePixels(shot->image, sideScreen));
}

TEST_F(CaptureServiceTest, FullScreenTakesTheScreenUnderThePointerLeftAndTopEdgesIncluded)
{
    const std::vector<ScreenInfo> screens{wide, side};
    struct Case {
        QPoint point;
        const ScreenInfo* screen;
    };
    const Case cases[] = {
        {QPoint(0, 0), &wide},    {QPoint(99, 49), &wide}, {QPoint(100, 0), &side},
        {QPoint(179, 59), &side}, {QPoint(50, 50), &wide}, // below the wide screen: on none, so the first
        {QPoint(180, 10), &wide}, {QPoint(-1, 0), &wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x() * 1000 + c.point.y());
        const ScreenInfo* under = screenUnderPointer(c.point, screens);
        ASSERT_TRUE(under);
        EXPECT_EQ(under->id, c.screen->id);
    }
    EXPECT_EQ(screenUnderPointer(QPoint(0, 0), {}), nullptr);

    pointer = QPoint(100, 59);
    const std::optional<CapturedShot> shot = shotOf(waited(service->captureFullScreen()));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->kind, CaptureKind::fullScreen);
    EXPECT_TRUE(samePixels(shot->image, sideScreen));
    EXPECT_EQ(script.setups.size(), 0u);
}

TEST_F(CaptureServiceTest, WithoutScreensNothingWaitsAndNothingStaysBusy)
{
    FakeScreenSource empty;
    std::unique_ptr<CaptureService> bare = makeService(empty);
    answer(areaOn(wide, Rect(0, 0, 5, 5)), {}, true);

    QCoro::Task<CaptureListOutcome> overlay = bare->captureWithOverlay(SelectionMode::allInOne());
    EXPECT_TRUE(overlay.isReady());
    EXPECT_TRUE(shotsOf(waited(overlay)).empty());
    EXPECT_TRUE(script.setups.empty());
    EXPECT_FALSE(bare->isCapturing());

    EXPECT_EQ(errorOf(waited(bare->captureFullScreen())), CaptureError::displayNotFound());
    EXPECT_EQ(CaptureError::displayNotFound().message, "Monitor non trovato.");
    EXPECT_FALSE(bare->isCapturing());
}

TEST_F(CaptureServiceTest, AShotThatCannotBeEncodedFailsAndClearsTheFlag)
{
    // A screen whose every grab comes back empty: nothing to freeze, nothing to encode.
    const ScreenInfo blank{.id = 3, .name = "blank", .geometry = QRect(180, 0, 40, 40), .devicePixelRatio = 1};
    source.addScreen(blank, QImage());
    answer(areaOn(blank, Rect(10, 10, 5, 5)));
    const CaptureOutcome area = waited(service->captureArea());
    EXPECT_EQ(errorOf(area), CaptureError::encodingFailed());
    EXPECT_EQ(CaptureError::encodingFailed().message, "Impossibile salvare l'immagine catturata.");
    EXPECT_FALSE(script.setups.at(0).frozen.contains(blank.id));
    EXPECT_GE(script.closes, 1);
    // The area was remembered before the encoding failed.
    EXPECT_EQ(service->lastArea(), (CaptureArea{blank.id, Rect(10, 10, 5, 5)}));
    EXPECT_FALSE(service->isCapturing());

    source.addWindow(window(11, 500, "editor"), QImage()); // a window whose picture is empty
    source.setActiveWindow(11);
    EXPECT_EQ(errorOf(waited(service->captureActiveWindow())), CaptureError::encodingFailed());
    EXPECT_FALSE(service->isCapturing());
}

TEST_F(CaptureServiceTest, ActiveWindowShotIsTheProgramsFrontListedWindowElseABeep)
{
    int beeps = 0;
    Beeper::Override countBeeps([&] { ++beeps; });
    WindowInfo classed = window(21, 500, "editor");
    classed.applicationID = "org.example.Editor";
    source.addWindow(window(20, 600, "other"), plain(QSize(60, 30), Qt::green));
    source.addWindow(classed, plain(QSize(60, 30), Qt::red));
    source.addWindow(window(22, 500, "editor"), plain(QSize(60, 30), Qt::blue));
    source.addWindow(window(23, {}, "anonimo"), plain(QSize(60, 30), Qt::yellow));
    source.addWindow(window(24, {}, "anonimo"), plain(QSize(60, 30), Qt::cyan), false);
    source.addWindow(window(25, 800, "palette"), plain(QSize(60, 30), Qt::magenta), false);
    source.addWindow(window(30, 700, "vorlix", true), plain(QSize(60, 30), Qt::black));

    source.setActiveWindow(22);
    const std::optional<CapturedShot> shot = shotOf(waited(service->captureActiveWindow()));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->kind, CaptureKind::window);
    EXPECT_EQ(shot->image.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(shot->sourceApp, (SourceApplication{500, "editor", 21, "org.example.Editor"}));
    // A window that names no process stands for its program alone.
    source.setActiveWindow(23);
    const std::optional<CapturedShot> anonymous = shotOf(waited(service->captureActiveWindow()));
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->image.pixel(0, 0), QColor(Qt::yellow).rgb());
    EXPECT_EQ(beeps, 0);

    // Ours, none, and programs with no window that could be picked: a beep and nothing taken.
    for (const std::optional<std::uint32_t> active :
         {std::optional<std::uint32_t>(30), std::optional<std::uint32_t>(), std::optional<std::uint32_t>(24),
          std::optional<std::uint32_t>(25)}) {
        SCOPED_TRACE(active.value_or(0));
        source.setActiveWindow(active);
        const int grabs = source.grabCount();
        const int beepsBefore = beeps;
        EXPECT_EQ(shotOf(waited(service->captureActiveWindow())), std::nullopt);
        EXPECT_EQ(source.grabCount(), grabs);
        EXPECT_EQ(beeps, beepsBefore + 1);
    }
    EXPECT_FALSE(service->isCapturing());

    // A capture that begins while our own window is active belongs to no program.
    source.setActiveWindow(30);
    answer(areaOn(wide, Rect(0, 0, 5, 5)));
    const std::optional<CapturedShot> ours = shotOf(waited(service->captureArea()));
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->sourceApp, std::nullopt);
}

// One screen whose picture changes with each grab: the pictures given in turn, the last one
// for good.
class ChangingScreen final : public ScreenSource {
public:
    ChangingScreen(ScreenInfo screen, std::vector<QImage> pictures) : m_screen(screen), m_pictures(std::move(pictures))
    {
    }

    ScreenCapabilities capabilities() const override { return {}; }
    std::vector<ScreenInfo> screens() const override { return {m_screen}; }
    std::vector<WindowInfo> windowsFrontToBack(const std::set<std::uint32_t>&, OwnWindows) const override { return {}; }
    std::optional<WindowInfo> activeWindow() const override { return std::nullopt; }
    ScreenGrab grab(const ScreenInfo& screen, const QRectF& points) override
    {
        if (screen != m_screen)
            return ScreenGrabError::displayNotFound();
        const QImage& shown = m_repainted ? *m_repainted : m_pictures[std::min(m_grabs, m_pictures.size() - 1)];
        ++m_grabs;
        QImage picture = shown.copy(pixelRect(points, screen.devicePixelRatio));
        picture.setDevicePixelRatio(screen.devicePixelRatio);
        return picture;
    }
    WindowGrab grabWindow(std::uint32_t) override { return WindowGrabError{WindowGrabError::Kind::gone}; }
    void activateWindow(std::uint32_t) override {}
    // From a request to paint the screen again on, grabs show `picture`.
    void repaint(const ScreenInfo&, const QRectF&) override { m_repainted = m_paintedAgain; }

    std::size_t grabs() const { return m_grabs; }
    // What the screen shows once it is painted again; by default what it showed.
    void setPaintedAgain(QImage picture) { m_paintedAgain = std::move(picture); }

private:
    ScreenInfo m_screen;
    std::vector<QImage> m_pictures;
    std::size_t m_grabs = 0;
    std::optional<QImage> m_paintedAgain;
    std::optional<QImage> m_repainted;
};

// A window of this program at `frame` (global logical pixels) on `screen`, and what a
// compositing manager that fades windows out shows as it leaves.
struct LeavingWindow {
    ScreenInfo screen;
    QRect frame;
    QImage desktop =
        patterned(pixelRect(QRectF(QPointF(), QSizeF(screen.geometry.size())), screen.devicePixelRatio).size(), 50,
                  screen.devicePixelRatio);

    // The desktop with the window and its shadow over it, `opacity` from 0 to 1.
    QImage shown(double opacity) const
    {
        QImage picture = desktop.copy();
        const QRectF place(frame.translated(-screen.geometry.topLeft()));
        QPainter painter(&picture);
        painter.setOpacity(opacity);
        painter.fillRect(place.adjusted(-15, -15, 21, 21), QColor(0, 0, 0, 120));
        painter.fillRect(place, QColor(238, 238, 238));
        return picture;
    }
};

TEST_F(CaptureServiceTest, UntilUncoveredWaitsForWhatTheWindowCoveredNotForAPictureThatHoldsStill)
{
    const LeavingWindow cases[] = {
        {{.id = 7, .name = "plain", .geometry = QRect(0, 0, 683, 384), .devicePixelRatio = 1},
         QRect(203, 114, 260, 110)},
        // Partly off the bottom-right corner of a screen whose sides are no whole number of tiles.
        {{.id = 7, .name = "hidpi", .geometry = QRect(0, 0, 350, 250), .devicePixelRatio = 2},
         QRect(270, 190, 200, 100)},
        // A screen right of another, at a scale of 1.25.
        {{.id = 7, .name = "right", .geometry = QRect(1920, 0, 640, 360), .devicePixelRatio = 1.25},
         QRect(2101, 103, 260, 110)},
    };
    for (const LeavingWindow& leaving : cases) {
        SCOPED_TRACE(leaving.screen.name.toStdString());
        // The window fades out, its shadow holds still for a while at the end, then the
        // desktop shows again, with a change far from the window (a clock in a corner).
        QImage after = leaving.desktop.copy();
        after.setPixel(1, 1, qRgb(255, 255, 255));
        std::vector<QImage> pictures{leaving.desktop, leaving.shown(1), leaving.shown(1), leaving.shown(0.5)};
        pictures.insert(pictures.end(), 6, leaving.shown(0.1));
        pictures.push_back(after);
        ChangingScreen screen(leaving.screen, pictures);
        const qint64 waitedFor = msUntilUncovered(screen, leaving.frame);

        EXPECT_EQ(screen.grabs(), pictures.size());
        EXPECT_LT(waitedFor, CaptureService::leaveTimeout.count());
    }
}

TEST_F(CaptureServiceTest, UntilUncoveredTrustsThePlaceOfAWindowNeverSeenThereOnlyOnceItHeldStill)
{
    const LeavingWindow leaving{{.id = 7, .name = "plain", .geometry = QRect(0, 0, 683, 384)},
                                QRect(203, 114, 260, 110)};
    {
        // The window left as the compositing manager began to fade it in, before it painted
        // any of it; the manager paints it once more, faintly, before it fades it out.
        const std::vector<QImage> pictures{leaving.desktop, leaving.desktop, leaving.shown(0.03), leaving.desktop};
        ChangingScreen screen(leaving.screen, pictures);
        msUntilUncovered(screen, leaving.frame);
        EXPECT_EQ(screen.grabs(), pictures.size());
    }
    {
        // Never painted at all.
        ChangingScreen screen(leaving.screen, {leaving.desktop});
        const qint64 waitedFor = msUntilUncovered(screen, leaving.frame);
        EXPECT_GE(waitedFor, CaptureService::unpaintedWindowPause.count());
        EXPECT_LT(waitedFor, CaptureService::leaveTimeout.count());
    }
}

TEST_F(CaptureServiceTest, UntilUncoveredGivesUpWhenWhatTheWindowCoveredChanged)
{
    const LeavingWindow leaving{{.id = 7, .name = "plain", .geometry = QRect(0, 0, 683, 384)},
                                QRect(203, 114, 260, 110)};
    // A caret under the window blinked meanwhile.
    QImage changed = leaving.desktop.copy();
    changed.setPixel(300, 150, qRgb(255, 255, 255));
    ChangingScreen screen(leaving.screen, {leaving.desktop, leaving.shown(1), changed});
    const qint64 waitedFor = msUntilUncovered(screen, leaving.frame);

    EXPECT_GE(waitedFor, CaptureService::leaveTimeout.count());
    EXPECT_LT(waitedFor, CaptureService::leaveTimeout.count() + 500);
}

TEST_F(CaptureServiceTest, UntilUncoveredHasThePlaceOfAWindowStillShownPaintedAgain)
{
    // The compositing manager lost count of the window as it faded out: it goes on showing it
    // at one moment of the fade until asked to paint its place again.
    const LeavingWindow leaving{{.id = 7, .name = "plain", .geometry = QRect(0, 0, 683, 384)},
                                QRect(203, 114, 260, 110)};
    ChangingScreen screen(leaving.screen, {leaving.desktop, leaving.shown(1), leaving.shown(0.6)});
    screen.setPaintedAgain(leaving.desktop);
    const qint64 waitedFor = msUntilUncovered(screen, leaving.frame);

    EXPECT_LT(waitedFor, CaptureService::leaveTimeout.count());
}

// One screen showing what the test paints on it, as this program's windows come and go.
class PaintedScreen final : public ScreenSource {
public:
    PaintedScreen(ScreenInfo screen, std::function<QImage()> shows) : m_screen(screen), m_shows(std::move(shows)) {}

    ScreenCapabilities capabilities() const override { return {}; }
    std::vector<ScreenInfo> screens() const override { return {m_screen}; }
    std::vector<WindowInfo> windowsFrontToBack(const std::set<std::uint32_t>&, OwnWindows) const override { return {}; }
    std::optional<WindowInfo> activeWindow() const override { return std::nullopt; }
    ScreenGrab grab(const ScreenInfo& screen, const QRectF& points) override
    {
        ++m_grabs;
        return m_shows().copy(pixelRect(points, screen.devicePixelRatio));
    }
    WindowGrab grabWindow(std::uint32_t) override { return WindowGrabError{WindowGrabError::Kind::gone}; }
    void activateWindow(std::uint32_t) override {}

    int grabs() const { return m_grabs; }

private:
    ScreenInfo m_screen;
    std::function<QImage()> m_shows;
    int m_grabs = 0;
};

// `picture` with this program's windows at `places` drawn over it.
QImage withWindows(const QImage& picture, const std::vector<QRect>& places)
{
    QImage drawn = picture.copy();
    QPainter painter(&drawn);
    for (const QRect& place : places)
        painter.fillRect(place, QColor(240, 240, 240));
    return drawn;
}

// A screen of its own under this program's passing windows: menus, tool tips, and a window
// marked as passing, as the quick preview is.
class PassingWindowsCaptureTest : public CaptureServiceTest {
protected:
    PassingWindowsCaptureTest()
    {
        preview.setGeometry(280, 200, 100, 80);
        PassingWindows::markPassing(preview);
    }

    const ScreenInfo desk{.id = 3, .name = "desk", .geometry = QRect(0, 0, 400, 300)};
    const QImage desktop = patterned(QSize(400, 300), 30, 1);
    QWidget preview;
};

TEST_F(PassingWindowsCaptureTest, AMenuThatClosedAsTheCaptureStartedLeavesNothingInTheShot)
{
    // Far from the menus a clock ticks meanwhile: the shot shows it as it is.
    QImage later = desktop.copy();
    later.setPixel(390, 290, qRgb(255, 255, 255));
    const QRect menuPlace(300, 20, 80, 150);
    const QRect submenuPlace(220, 100, 90, 60); // over the menu's left edge
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> paintedAgainAfter;
    };
    const Case cases[] = {{"painted again a moment later", 30ms}, {"never painted again", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage shows = desktop;
        PaintedScreen screen(desk, [&] { return shows; });
        const std::unique_ptr<CaptureService> capturing = makeService(screen);
        QWidget menu(nullptr, Qt::Popup);
        menu.setGeometry(menuPlace);
        menu.show();
        shows = withWindows(desktop, {menuPlace});
        QWidget submenu(nullptr, Qt::Popup);
        submenu.setGeometry(submenuPlace);
        submenu.show();
        shows = withWindows(desktop, {menuPlace, submenuPlace});
        // An item is chosen: the menus close, and what lay under them shows their pixels
        // until it paints again.
        submenu.hide();
        menu.hide();
        shows = withWindows(later, {menuPlace, submenuPlace});
        if (c.paintedAgainAfter)
            QTimer::singleShot(*c.paintedAgainAfter, [&] { shows = later; });
        QElapsedTimer elapsed;
        elapsed.start();

        const std::optional<CapturedShot> shot = shotOf(waited(capturing->captureFullScreen()));

        ASSERT_TRUE(shot);
        EXPECT_TRUE(samePixels(shot->image, later));
        if (c.paintedAgainAfter)
            EXPECT_LT(elapsed.elapsed(), PassingWindows::settleTimeout.count());
        else
            EXPECT_LT(elapsed.elapsed(), PassingWindows::settleTimeout.count() + 200);
    }
}

TEST_F(PassingWindowsCaptureTest, PassingWindowsShownAsACaptureStartsAreClosedFirstAndThenNoLongerLookedAt)
{
    // The preview and a tool tip; the screen shows them once they have shown, until they hide.
    QWidget tip(nullptr, Qt::ToolTip);
    tip.setGeometry(40, 40, 60, 20);
    std::vector<const QWidget*> mapped;
    const auto shown = [&] {
        std::vector<QRect> places;
        for (const QWidget* window : mapped)
            if (window->isVisible())
                places.push_back(window->geometry());
        return withWindows(desktop, places);
    };
    PaintedScreen screen(desk, shown);
    const std::unique_ptr<CaptureService> capturing = makeService(screen);
    for (QWidget* window : {&preview, &tip}) {
        window->show();
        mapped.push_back(window);
    }
    QElapsedTimer elapsed;
    elapsed.start();

    const std::optional<CapturedShot> shot = shotOf(waited(capturing->captureFullScreen()));

    ASSERT_TRUE(shot);
    EXPECT_TRUE(samePixels(shot->image, desktop));
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(tip.isVisible());
    EXPECT_LT(elapsed.elapsed(), PassingWindows::settleTimeout.count());

    // With nothing passing since, a capture grabs the screen and nothing else.
    const int grabs = screen.grabs();
    ASSERT_TRUE(shotOf(waited(capturing->captureFullScreen())));
    EXPECT_EQ(screen.grabs() - grabs, 1);
}

TEST_F(PassingWindowsCaptureTest, APassingWindowShownAsTheOverlayLeavesTakesWhatTheOverlayCoveredForWhatItCovers)
{
    // The windows under the overlay have not painted again yet as the preview shows; then
    // they have, and the screen shows the preview until it hides.
    bool overlayPixelsLeft = false;
    bool previewMapped = false;
    PaintedScreen screen(desk, [&] {
        if (previewMapped && preview.isVisible())
            return withWindows(desktop, {preview.geometry()});
        return overlayPixelsLeft ? withWindows(desktop, {QRect(0, 0, 400, 300)}) : desktop;
    });
    const std::unique_ptr<CaptureService> capturing = makeService(screen);
    answer(FullScreenChosen{desk});
    script.onFirstClose = [&] { overlayPixelsLeft = true; };
    ASSERT_EQ(shotsOf(waited(capturing->captureWithOverlay(SelectionMode::allInOne()))).size(), 1u);
    preview.show();
    previewMapped = true;
    overlayPixelsLeft = false;
    QElapsedTimer elapsed;
    elapsed.start();

    const std::optional<CapturedShot> shot = shotOf(waited(capturing->captureFullScreen()));

    ASSERT_TRUE(shot);
    EXPECT_TRUE(samePixels(shot->image, desktop));
    EXPECT_LT(elapsed.elapsed(), PassingWindows::settleTimeout.count());
}

// A session without live grabs (the desktop portal's, under Wayland): every picture is the
// whole desktop, asked for each time, at one scale for all screens; what the session lacks
// is refused with its reason.
class PortalSessionCaptureTest : public CaptureServiceTest {
protected:
    PortalSessionCaptureTest()
    {
        left = ScreenInfo{.id = 5, .name = "left", .geometry = QRect(0, 0, 100, 50), .devicePixelRatio = 2};
        right = ScreenInfo{.id = 6, .name = "right", .geometry = QRect(100, 0, 80, 60), .devicePixelRatio = 2};
        screens.addScreen(left, QImage());
        screens.addScreen(right, QImage());
        ScreenCapabilities none;
        for (const ScreenCapabilityRow& row : screenCapabilityRows)
            none = none.without(row.capability, QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
        screens.setCapabilities(none);
        screens.setDesktopPicture(desktop());
    }

    // Both screens at a scale of 2, side by side.
    QImage desktop() const
    {
        QImage picture(QSize(360, 120), QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        painter.drawImage(QPoint(0, 0), leftPicture);
        painter.drawImage(QPoint(200, 0), rightPicture);
        return picture;
    }

    ScreenInfo left;
    ScreenInfo right;
    const QImage leftPicture = patterned(QSize(200, 100), 30, 1);
    const QImage rightPicture = patterned(QSize(160, 120), 40, 1);
    FakeScreenSource screens;
    std::unique_ptr<CaptureService> portal = makeService(screens);
};

TEST_F(PortalSessionCaptureTest, AreasAndScreensAreCutFromOneDesktopPicture)
{
    settings.set(setting::freezeScreen, false);
    answer(areaOn(right, Rect(10, 10, 20, 20)));
    const std::optional<CapturedShot> area = shotOf(waited(portal->captureArea()));
    ASSERT_TRUE(area);
    EXPECT_TRUE(samePixels(area->image, rightPicture.copy(20, 20, 40, 40)));
    EXPECT_EQ(area->pixelsPerPoint, 2);
    EXPECT_EQ(script.setups.at(0).frozen.size(), 2u);
    EXPECT_EQ(screens.desktopPictureCount(), 1);

    pointer = QPoint(20, 20);
    const std::optional<CapturedShot> full = shotOf(waited(portal->captureFullScreen()));
    ASSERT_TRUE(full);
    EXPECT_TRUE(samePixels(full->image, leftPicture));

    const std::optional<CapturedShot> repeated = shotOf(waited(portal->captureRepeatArea()));
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->kind, CaptureKind::repeatArea);
    EXPECT_TRUE(samePixels(repeated->image, rightPicture.copy(20, 20, 40, 40)));
    EXPECT_EQ(screens.desktopPictureCount(), 3);
    EXPECT_EQ(screens.grabCount(), 0) << "no live grab is tried";
}

// Through XWayland every screen is told of in points, at a ratio of 1, while the desktop's
// picture holds a scaled output at its own pixels: the shots keep them, at their ratio.
TEST_F(PortalSessionCaptureTest, ScreensToldOfInPointsAreShotAtThePicturesPixels)
{
    FakeScreenSource pointsOnly;
    pointsOnly.setCapabilities(screens.capabilities());
    left.devicePixelRatio = 1;
    right.devicePixelRatio = 1;
    pointsOnly.addScreen(left, QImage());
    pointsOnly.addScreen(right, QImage());
    pointsOnly.setDesktopPicture(desktop());
    std::unique_ptr<CaptureService> xwayland = makeService(pointsOnly);

    answer(areaOn(right, Rect(10, 10, 20, 20)));
    const std::optional<CapturedShot> area = shotOf(waited(xwayland->captureArea()));
    ASSERT_TRUE(area);
    EXPECT_TRUE(samePixels(area->image, rightPicture.copy(20, 20, 40, 40)));
    EXPECT_EQ(area->pixelsPerPoint, 2);
    EXPECT_EQ(script.setups.at(0).frozen.at(right.id).size(), rightPicture.size());

    answer(FullScreenChosen{right});
    const std::vector<CapturedShot> chosen = shotsOf(waited(xwayland->captureWithOverlay(SelectionMode::allInOne())));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(samePixels(chosen.front().image, rightPicture));
    EXPECT_EQ(chosen.front().pixelsPerPoint, 2);

    pointer = QPoint(120, 20);
    const std::optional<CapturedShot> full = shotOf(waited(xwayland->captureFullScreen()));
    ASSERT_TRUE(full);
    EXPECT_TRUE(samePixels(full->image, rightPicture));
    EXPECT_EQ(full->pixelsPerPoint, 2);
}

TEST_F(PortalSessionCaptureTest, RefusalsAndWhatTheSessionLacksFailWithTheReason)
{
    screens.setDesktopPicture(ScreenGrabError{ScreenGrabError::Kind::refused, {}});
    answer(areaOn(left, Rect(0, 0, 5, 5)));
    EXPECT_EQ(errorOf(waited(portal->captureArea())), CaptureError::permissionDenied());
    EXPECT_TRUE(script.setups.empty());
    EXPECT_EQ(CaptureError::permissionDenied().message, "Manca il permesso di Registrazione schermo.");

    const ScreenGrabError timedOut = ScreenGrabError::grabFailed(QStringLiteral("Il portale non ha risposto."));
    screens.setDesktopPicture(timedOut);
    EXPECT_EQ(errorOf(waited(portal->captureFullScreen())), CaptureError::platform(timedOut.message()));

    // Refused before anything is shown or asked of the desktop, and nothing stays busy.
    const CaptureError noWindows = CaptureError::platform(QStringLiteral("windowCapture"));
    EXPECT_EQ(errorOf(waited(portal->captureActiveWindow())), noWindows);
    EXPECT_EQ(errorOf(waited(portal->captureWithOverlay(SelectionMode::window()))), noWindows);
    EXPECT_EQ(errorOf(waited(portal->captureScrolling())), CaptureError::platform(QStringLiteral("scrolling")));
    EXPECT_TRUE(script.setups.empty());
    EXPECT_EQ(screens.desktopPictureCount(), 2);
    EXPECT_FALSE(portal->isCapturing());

    // "Tutto in uno" offers no window to pick, and a window answered anyway is refused.
    screens.setDesktopPicture(QImage(QSize(360, 120), QImage::Format_RGB32));
    answer(WindowsChosen{{11}});
    EXPECT_EQ(errorOf(waited(portal->captureWithOverlay(SelectionMode::allInOne()))), noWindows);
    EXPECT_TRUE(script.setups.at(0).screenWindows.empty());
    EXPECT_FALSE(script.setups.at(0).picksWindows);
}

} // namespace
