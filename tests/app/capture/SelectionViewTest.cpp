// One overlay window's input, offscreen: what a press, a drag, a release or a key reports
// in each mode.

#include "app/capture/SelectionView.h"
#include "app/support/Beeper.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace vorlix;

namespace {

// Collects what each callback reports. A window report pairs the id with its adding flag.
struct Reports {
    std::vector<QRectF> areas;
    std::vector<std::pair<std::uint32_t, bool>> windows;
    int confirms = 0;
    int fullScreens = 0;
    int cancels = 0;
    int beeps = 0;
};

struct SelectionViewInput : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    Reports reports;
    // Routes every beep into reports.beeps so the tests can count refusals.
    Beeper::Override countBeeps{[this] { ++reports.beeps; }};

    // Builds a 400 × 300 view at scale 1, frozen on a grey picture unless `frozen` is false.
    // Window 7 lies at 50..150 on both axes. Window 8 runs to the view's bottom-right corner.
    std::unique_ptr<SelectionView> view(SelectionMode mode, bool frozen = true)
    {
        SelectionViewState state;
        state.scale = 1;
        state.mode = mode;
        if (frozen) {
            state.frozen = QImage(400, 300, QImage::Format_RGB32);
            state.frozen.fill(Qt::gray);
        }
        state.windows = {{.id = 7, .rect = QRectF(50, 50, 100, 100)}, {.id = 8, .rect = QRectF(350, 200, 50, 100)}};
        auto view = std::make_unique<SelectionView>(QRect(0, 0, 400, 300), std::move(state), settings);
        view->onFinish = [this](QRectF r) { reports.areas.push_back(r); };
        view->onWindow = [this](std::uint32_t w, bool adding) { reports.windows.push_back({w, adding}); };
        view->onConfirm = [this] { ++reports.confirms; };
        view->onFullScreen = [this] { ++reports.fullScreens; };
        view->onCancel = [this] { ++reports.cancels; };
        return view;
    }

    // One press, one move and one release, all with the same modifiers.
    static void drag(QWidget& w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&w, Qt::LeftButton, modifiers, from);
        // The move is built by hand so that it carries the left button as held, which makes the
        // view treat it as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w.mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QApplication::sendEvent(&w, &move);
        QTest::mouseRelease(&w, Qt::LeftButton, modifiers, to);
    }
};

TEST_F(SelectionViewInput, ReleaseReportsAnAreaFromThreePointsOnElseAClickOnAWindow)
{
    struct Case {
        SelectionMode mode;
        QPoint from, to;
        std::vector<QRectF> areas;
        std::vector<std::pair<std::uint32_t, bool>> windows;
    };
    // (10,10)→(13,13) spans 3 × 3 and is reported, while a span only 2 wide is not. A drag to
    // (500, 500) stops at the view's edge, giving 10 × 10. In the all-in-one mode a small move
    // counts as a click on the window beneath, and a click on no window reports nothing. In the
    // window mode the release point picks window 7.
    const Case cases[] = {
        {SelectionMode::area(), {10, 10}, {13, 13}, {QRectF(10, 10, 3, 3)}, {}},
        {SelectionMode::area(), {10, 10}, {12, 40}, {}, {}},
        {SelectionMode::area(), {390, 290}, {500, 500}, {QRectF(390, 290, 10, 10)}, {}}, // ends at the edge
        {SelectionMode::allInOne(), {60, 60}, {62, 62}, {}, {{7, true}}},
        {SelectionMode::allInOne(), {200, 200}, {201, 201}, {}, {}},
        {SelectionMode::allInOne(), {399, 299}, {399, 299}, {}, {{8, true}}}, // on the last pixel, still on the window
        {SelectionMode::window(), {300, 200}, {60, 60}, {}, {{7, true}}},     // the release point picks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.mode.kind) << " " << c.to.x());
        reports = {};
        const std::unique_ptr<SelectionView> v = view(c.mode);
        drag(*v, c.from, c.to, Qt::ShiftModifier);
        EXPECT_EQ(reports.areas, c.areas);
        EXPECT_EQ(reports.windows, c.windows);
        if (c.areas.empty() && c.windows.empty()) {
            // Only the cases that report nothing are checked for a cleared press.
            EXPECT_FALSE(v->state().start) << "a release that reports nothing resets the press";
        }
    }
}

// The pointer stops on the last pixel before an edge where no other screen goes on: a corner
// there reaches the edge. Anywhere else a corner lies where the pointer does.
TEST_F(SelectionViewInput, ACornerIsThePointUnderThePointerAndOnTheLastPixelReachesAnEdgeWhereNoScreenGoesOn)
{
    struct Case {
        double scale;
        QRegion otherScreens; // in the view's points
        QPointF from, to;
        QRectF area;
    };
    // A second screen to the right of the view's top half: x 400..700, y 0..150.
    const QRegion besideTheTop(400, 0, 300, 150);
    // (399, 299) is the last pixel with nothing beyond it, so the corner becomes (400, 300) and
    // the area 100 × 100. (398, 298) stays where it is: 98 × 98. Beside the other screen, (399,
    // 140) keeps x 399, giving a width of 99. At scale 1.25, 400 points are 500 pixels, and 399.2
    // lies in the last one. Fractions drop to the point under them: 10.7 → 10 and 50.99 → 50,
    // giving 40 × 40.
    const Case cases[] = {
        {1, {}, {300, 200}, {399, 299}, {300, 200, 100, 100}},
        {1, {}, {399, 299}, {300, 200}, {300, 200, 100, 100}},
        {1, {}, {300, 200}, {398, 298}, {300, 200, 98, 98}},
        {1, besideTheTop, {300, 100}, {399, 140}, {300, 100, 99, 40}},
        {1, besideTheTop, {300, 200}, {399, 299}, {300, 200, 100, 100}}, // below the other screen
        {1.25, {}, {300, 200}, {399.2, 299.2}, {300, 200, 100, 100}},    // the last of 500 × 375 pixels
        // A pointer at a fraction of a point, as Wayland tells it, puts the corner on the
        // point under it.
        {1, {}, {100.5, 100.5}, {0.5, 0.5}, {0, 0, 100, 100}},
        {1, {}, {10.7, 20.2}, {50.99, 60.5}, {10, 20, 40, 40}},
        {1, {}, {300.5, 200.5}, {399.5, 299.5}, {300, 200, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.from.x() << " → " << c.to.x());
        SelectionViewState state;
        state.scale = c.scale;
        state.otherScreens = c.otherScreens;
        SelectionView v(QRect(0, 0, 400, 300), std::move(state), settings);
        std::vector<QRectF> areas;
        v.onFinish = [&](QRectF r) { areas.push_back(r); };
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            // Every event names the left button as its cause; only the held buttons differ, and
            // the release holds none.
            QMouseEvent event(type, at, v.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&v, &event);
        };
        send(QEvent::MouseButtonPress, c.from, Qt::LeftButton);
        send(QEvent::MouseMove, c.to, Qt::LeftButton);
        // The selection shown during the drag must already equal the area the release reports.
        EXPECT_EQ(v.state().selection(), c.area) << "what the size label shows";
        send(QEvent::MouseButtonRelease, c.to, Qt::NoButton);
        EXPECT_EQ(areas, std::vector{c.area});
    }
}

TEST_F(SelectionViewInput, ExactFixedSizeShootsAtThePointerOrBeepsWhenItDoesNotFit)
{
    const std::unique_ptr<SelectionView> fits = view(SelectionMode::fixed({.width = 100, .height = 50}));
    fits->setMouse(QPointF(200, 150));
    QTest::keyClick(fits.get(), Qt::Key_Return);
    // 100 × 50 centred on (200, 150) gives x 150..250 and y 125..175.
    EXPECT_EQ(reports.areas, std::vector{QRectF(150, 125, 100, 50)});

    const std::unique_ptr<SelectionView> tooBig = view(SelectionMode::fixed({.width = 1000, .height = 50}));
    tooBig->setMouse(QPointF(200, 150));
    QTest::mouseClick(tooBig.get(), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::keyClick(tooBig.get(), Qt::Key_Enter);
    // 1000 pixels is wider than the 400 point view, so both the click and Enter beep. The one area
    // is still the one from the first view, because both views share `reports`.
    EXPECT_EQ(reports.beeps, 2);
    EXPECT_EQ(reports.areas.size(), 1u);
}

TEST_F(SelectionViewInput, KeysConfirmCancelTakeTheScreenAndToggleTheLoupeOnlyWhereTheyApply)
{
    const std::unique_ptr<SelectionView> windows = view(SelectionMode::window());
    QTest::keyClick(windows.get(), Qt::Key_Return);
    QTest::keyClick(windows.get(), Qt::Key_F);
    QTest::keyClick(windows.get(), Qt::Key_L);
    EXPECT_EQ(reports.confirms, 1);
    EXPECT_EQ(reports.fullScreens, 0) << "f only in the all-in-one mode";
    // The loupe setting starts on, so it still being on shows that L was ignored.
    EXPECT_TRUE(settings.get(setting::showsLoupe)) << "no loupe in the window mode";

    const std::unique_ptr<SelectionView> live = view(SelectionMode::area(), false);
    QTest::keyClick(live.get(), Qt::Key_L);
    EXPECT_TRUE(settings.get(setting::showsLoupe)) << "no loupe without a frozen picture";

    const std::unique_ptr<SelectionView> all = view(SelectionMode::allInOne());
    // F is sent with Shift held and still takes the full screen.
    QTest::keyClick(all.get(), Qt::Key_F, Qt::ShiftModifier);
    QTest::keyClick(all.get(), Qt::Key_L);
    QTest::keyClick(all.get(), Qt::Key_Escape);
    EXPECT_EQ(reports.fullScreens, 1);
    EXPECT_FALSE(settings.get(setting::showsLoupe));
    // L turns off both the stored setting and the view's own flag.
    EXPECT_FALSE(all->state().showsLoupe);
    EXPECT_EQ(reports.cancels, 1);
}

TEST_F(SelectionViewInput, ArrowsMoveByWholePixelsAndStopAtTheLastOne)
{
    SelectionViewState state;
    state.scale = 2;
    state.frozen = QImage(800, 600, QImage::Format_RGB32);
    // Scale 2 over a 400 × 300 point view: the frozen picture is 800 × 600 pixels.
    SelectionView v(QRect(0, 0, 400, 300), state, settings);
    QTest::keyClick(&v, Qt::Key_Right);
    EXPECT_FALSE(v.state().mouse) << "without a known pointer the arrows do nothing";

    v.setMouse(QPointF(398, 10));
    QTest::keyClick(&v, Qt::Key_Right);
    // One arrow moves one pixel, which is half a point at scale 2.
    EXPECT_EQ(v.state().mouse, QPointF(398.5, 10)) << "half a point at scale 2";
    QTest::keyClick(&v, Qt::Key_Right, Qt::ShiftModifier);
    // From 398.5, Shift+Right would overshoot, so the point stops at 399.5, the start of pixel
    // column 799.
    EXPECT_EQ(v.state().mouse, QPointF(399.5, 10)) << "never past the last pixel column";
    QTest::keyClick(&v, Qt::Key_Up, Qt::ShiftModifier);
    // Shift moves ten pixels: 10 points up at scale 2 is 5 points.
    EXPECT_EQ(v.state().mouse, QPointF(399.5, 5));
    EXPECT_EQ(v.state().keyboardPoint, v.state().mouse);

    // A press there, and its far corner by keys: on the last pixel, the corner reaches the
    // edge. Where the pointer cannot be moved (Wayland, and here), the release comes from
    // where the keys found it and keeps their corner.
    std::vector<QRectF> areas;
    v.onFinish = [&](QRectF r) { areas.push_back(r); };
    QTest::mousePress(&v, Qt::LeftButton, {}, QPoint(399, 5));
    // The press lands on the last pixel column, so its corner reaches the right edge at 400.
    EXPECT_EQ(v.state().start, QPointF(400, 5));
    QTest::keyClick(&v, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&v, Qt::Key_Down, Qt::ShiftModifier);
    // Ten pixels left from 399.5 is 394.5, and ten pixels down from 5 is 10. The keys now drive
    // the far corner as well as the pointer.
    EXPECT_EQ(v.state().current, QPointF(394.5, 10));
    EXPECT_EQ(v.state().mouse, v.state().current);
    QTest::mouseRelease(&v, Qt::LeftButton, {}, QPoint(398, 10));
    // The release at (398, 10) is ignored in favour of the keys' corner: x 394.5..400 gives 5.5
    // wide, y 5..10 gives 5 high.
    EXPECT_EQ(areas, std::vector{QRectF(394.5, 5, 5.5, 5)});
}

} // namespace
