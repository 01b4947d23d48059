/*
 * Drives a HotkeyCenter over a FakeHotkeyGrabber that the tests reach through a raw pointer while
 * the centre owns it. Registration ids rise by one on every call, refusals included, and
 * unregistering never resets them. Only accepted combos hold a grab. A press queues its handler
 * for a later event-loop turn, and unregistering or destroying the centre first drops it. Without
 * the global-hotkeys capability, nothing is grabbed.
 */
#include "platform/HotkeyCenter.h"
#include "platform/FakeHotkeyGrabber.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vorlix;

namespace {

constexpr KeyCombo ctrlShift2{KeyCode::digit2, KeyCombo::Modifiers::command | KeyCombo::Modifiers::shift};
constexpr KeyCombo ctrlShift1{KeyCode::digit1, KeyCombo::Modifiers::command | KeyCombo::Modifiers::shift};
constexpr KeyCombo ctrlAltSuperO{KeyCode::o, KeyCombo::Modifiers::command | KeyCombo::Modifiers::option |
                                                 KeyCombo::Modifiers::control};

// The grabber is declared first, so it exists before the centre takes ownership of it. The raw
// pointer stays valid for as long as `center` lives.
struct FakeCenter {
    FakeHotkeyGrabber* grabber = new FakeHotkeyGrabber;
    HotkeyCenter center{std::unique_ptr<HotkeyGrabber>(grabber)};
};

} // namespace

TEST(HotkeyCenter, IdsCountOnThroughRefusalsAndUnregistering)
{
    FakeCenter f;
    // Makes the fake answer as if another program already held ctrlShift1.
    f.grabber->holdElsewhere(ctrlShift1);

    const HotkeyCenter::Registration first = f.center.registerCombo(ctrlShift2, [] {});
    EXPECT_TRUE(first);
    EXPECT_EQ(first.id, 1u);

    struct Case {
        KeyCombo combo;
        std::uint32_t id;
        HotkeyRegistrationError error;
    };
    // Each refusal still uses up an id, so they take 2, 3 and 4 after the first registration's 1.
    const Case refusals[] = {
        {ctrlShift2, 2, HotkeyRegistrationError::alreadyTaken()},                        // registered here already
        {ctrlShift1, 3, HotkeyRegistrationError::alreadyTaken()},                        // held by another program
        {{0xFFFF, KeyCombo::Modifiers::command}, 4, HotkeyRegistrationError::failed(0)}, // no such key
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.id);
        const HotkeyCenter::Registration r = f.center.registerCombo(c.combo, [] {});
        EXPECT_FALSE(r);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.error, c.error);
    }
    // Of the four calls, only the accepted one left a grab with the grabber.
    EXPECT_EQ(f.grabber->grabCount(), 1u);

    // Unregistering releases every grab but keeps the counter, so the next id is 5.
    f.center.unregisterAll();
    EXPECT_EQ(f.grabber->grabCount(), 0u);
    const HotkeyCenter::Registration again = f.center.registerCombo(ctrlShift2, [] {});
    EXPECT_TRUE(again);
    EXPECT_EQ(again.id, 5u);
}

TEST(HotkeyCenter, HandlersRunOnALaterTurnAndNotOnceUnregistered)
{
    FakeCenter f;
    int area = 0;
    int text = 0;
    const std::uint32_t areaID = f.center.registerCombo(ctrlShift2, [&] { ++area; }).id;
    f.center.registerCombo(ctrlAltSuperO, [&] { ++text; });

    EXPECT_TRUE(f.grabber->press(ctrlShift2));
    // The press only queues the handler, so the count is unchanged until the event loop turns.
    EXPECT_EQ(area, 0); // not inside the event that reported the press
    QCoreApplication::processEvents();
    EXPECT_EQ(area, 1);
    EXPECT_EQ(text, 0);

    // Pressed, then unregistered before the queued handler runs: it does not run.
    EXPECT_TRUE(f.grabber->press(ctrlShift2));
    // Unregistering between the press and the loop's turn drops the handler already queued.
    f.center.unregister(areaID);
    QCoreApplication::processEvents();
    EXPECT_EQ(area, 1);
    // The grab was released, so the fake no longer matches the combo.
    EXPECT_FALSE(f.grabber->press(ctrlShift2));

    EXPECT_TRUE(f.grabber->press(ctrlAltSuperO));
    QCoreApplication::processEvents();
    EXPECT_EQ(text, 1);
}

// The press is queued, then the centre is destroyed before the loop turns. The queued call must
// not reach a handler whose centre is gone.
TEST(HotkeyCenter, AQueuedPressOutlivingTheCentreRunsNothing)
{
    int fired = 0;
    {
        FakeCenter f;
        f.center.registerCombo(ctrlShift2, [&] { ++fired; });
        f.grabber->press(ctrlShift2);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);
}

// A session that hears no key pressed in another program's window grabs nothing, whoever
// asks; ids go on counting.
TEST(HotkeyCenter, WithoutGlobalHotKeysNothingIsGrabbed)
{
    auto* grabber = new FakeHotkeyGrabber;
    HotkeyCenter center{std::unique_ptr<HotkeyGrabber>(grabber),
                        ScreenCapabilities().without(ScreenCapability::globalHotkeys, QStringLiteral("Nessun tasto."))};
    EXPECT_FALSE(center.hearsGlobalKeys());
    // Refused as unavailable, the calls still take ids 1 and 2.
    for (const std::uint32_t id : {1u, 2u}) {
        const HotkeyCenter::Registration r = center.registerCombo(ctrlShift2, [] {});
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.error, HotkeyRegistrationError::unavailable());
    }
    EXPECT_EQ(grabber->grabCount(), 0u);
    // Nothing is kept, so the press below matches no grab.
    EXPECT_EQ(center.registrationCount(), 0u);
    EXPECT_FALSE(grabber->press(ctrlShift2));
}
