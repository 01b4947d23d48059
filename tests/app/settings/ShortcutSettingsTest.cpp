/*
 * Tests the shortcut page of the settings window against in-memory settings and a fake hot-key
 * grabber. ShortcutPage registers the stored hot keys first, then builds the window and finds the
 * page among its tabs. It records a combination by clicking a recorder and sending it a key press
 * that carries an X11 keycode. Each test then compares a row's warning, the stored configuration,
 * the recorder's label and what the grabber reports as registered. While a recorder listens, every
 * hot key is taken away, and the tests check that they come back whichever way the listening ends.
 */
#include "app/settings/SettingsRow.h"
#include "app/settings/ShortcutRecorder.h"
#include "app/settings/ShortcutSettingsViewController.h"
#include "app/support/AppCommand.h"
#include "app/support/CaptureSettings.h"

#include "SettingsFixture.h"
#include "core/formats/LinuxKeyMap.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/HotkeyCenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

using M = KeyCombo::Modifiers;
using A = HotkeyAction;

// The default binding of captureArea. Its registration shows whether the other hot keys were given
// back after a recording.
const KeyCombo area = HotkeyConfiguration::defaults().bindings.at(A::captureArea);
// The combination the tests expect to be stored when Ctrl+Alt+K, at evdev code 37, is recorded.
constexpr KeyCombo ctrlAltK{0x28, M::command | M::option};

// A key of the keyboard as the X11 platform reports it: the Qt key and the keycode of its
// position.
struct Key {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int evdev;
};

// The "Scorciatoie" page of a settings window over settings in memory. Hot keys are
// registered from the stored configuration, as the program does, on a fake desktop.
struct ShortcutPage : SettingsFixture {
    // Held in an optional so that it is only built after the capabilities are set and the hot keys
    // are applied.
    std::optional<SettingsWindowController> controller;
    ShortcutSettingsViewController* page = nullptr;

    // In a session of `capabilities`.
    explicit ShortcutPage(ScreenCapabilities capabilities = {})
    {
        // The order matters: the session's capabilities first, then the stored hot keys
        // registered, then the window that reads both.
        screens.setCapabilities(std::move(capabilities));
        applyHotkeys();
        controller.emplace(settings, *this);
        // The page is found by its type, not by its position among the tabs.
        for (const SettingsWindowController::Tab& tab : controller->tabs())
            if (auto* shortcuts = dynamic_cast<ShortcutSettingsViewController*>(tab.page))
                page = shortcuts;
        page->viewWillAppear();
    }

    HotkeyConfiguration stored() const { return settings.get(setting::hotkeys); }
    ShortcutRecorder& recorder(A action) const { return *page->recorder(action); }
    QLabel& warning(A action) const { return *page->row(action)->warning(); }
    QString shown(A action) const { return recorder(action).label().text(); }

    // The key event's native scan code is the evdev code plus x11KeycodeOffset, as the X11
    // platform would report it. An assertion failure here only returns from record, not from the
    // test.
    void record(A action, const Key& key)
    {
        QTest::mouseClick(&recorder(action), Qt::LeftButton, {}, QPoint(20, 12));
        ASSERT_TRUE(recorder(action).isRecording());
        QKeyEvent event(QEvent::KeyPress, key.qtKey, key.modifiers, static_cast<quint32>(key.evdev + x11KeycodeOffset),
                        0, 0, {});
        QApplication::sendEvent(&recorder(action), &event);
    }

    // True when a press of the combination on the fake desktop reaches a registered hot key.
    bool registered(const KeyCombo& combo) const { return grabber->press(combo); }
};

} // namespace

TEST(ShortcutSettings, ARefusedCombinationSaysWhyInItsRowAndLeavesEveryBindingAsItWas)
{
    struct Case {
        const char* name;
        Key key;
        const char16_t* warning;
    };
    const Case cases[] = {
        {"another action's",
         {Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, 3},
         u"Ctrl+Maiusc+2 è già usata per “Cattura area”."},
        {"shift only", {Qt::Key_A, Qt::ShiftModifier, 30}, u"Usa almeno uno tra Ctrl, Alt e Super."},
        {"no modifier", {Qt::Key_F5, Qt::NoModifier, 63}, u"Usa almeno uno tra Ctrl, Alt e Super."},
        {"the desktop's",
         {Qt::Key_Tab, Qt::AltModifier, 15},
         u"Alt+Tab è usata dal sistema (Passaggio tra le finestre)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, so no warning or binding carries over from the one before.
        ShortcutPage p;
        p.record(A::captureFullScreen, c.key);

        EXPECT_EQ(p.warning(A::captureFullScreen).text(), QString::fromUtf16(c.warning));
        EXPECT_FALSE(p.warning(A::captureFullScreen).isHidden());
        // A refused combination changes nothing stored: the configuration still equals the
        // defaults.
        EXPECT_EQ(p.stored(), HotkeyConfiguration::defaults());
        EXPECT_EQ(p.shown(A::captureFullScreen), u"Ctrl+Maiusc+1"_s);
        EXPECT_EQ(p.shown(A::captureArea), u"Ctrl+Maiusc+2"_s);
        // The field had taken every hot key away.
        EXPECT_TRUE(p.registered(area));
        EXPECT_TRUE(p.warning(A::captureArea).isHidden());
    }
}

TEST(ShortcutSettings, AnAcceptedCombinationIsStoredRegisteredAndClearsTheRowsWarning)
{
    ShortcutPage p;
    // A conflicting combination first, so there is a visible warning for the accepted one to
    // clear.
    p.record(A::captureWindow, {Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, 3});
    ASSERT_FALSE(p.warning(A::captureWindow).isHidden());

    p.record(A::captureWindow, {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 37});
    EXPECT_TRUE(p.warning(A::captureWindow).isHidden());
    EXPECT_TRUE(p.warning(A::captureWindow).text().isEmpty());
    EXPECT_EQ(p.stored().bindings.at(A::captureWindow), ctrlAltK);
    EXPECT_EQ(p.shown(A::captureWindow), u"Ctrl+Alt+K"_s);
    EXPECT_TRUE(p.registered(ctrlAltK));
    EXPECT_TRUE(p.registered(area));

    // Its own combination again is no conflict.
    p.record(A::captureWindow, {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 37});
    EXPECT_TRUE(p.warning(A::captureWindow).isHidden());
    EXPECT_EQ(p.stored().bindings.at(A::captureWindow), ctrlAltK);
}

TEST(ShortcutSettings, ACombinationAnotherProgramHoldsIsStoredAndFlaggedAsTaken)
{
    ShortcutPage p;
    // The grabber now treats Ctrl+Alt+K as held by another program, so registering it fails. The
    // binding is stored anyway, and the row warns.
    p.grabber->holdElsewhere(ctrlAltK);
    p.record(A::captureScrolling, {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 37});

    EXPECT_EQ(p.warning(A::captureScrolling).text(), u"Ctrl+Alt+K è già usata da un'altra app."_s);
    EXPECT_FALSE(p.warning(A::captureScrolling).isHidden());
    EXPECT_EQ(p.stored().bindings.at(A::captureScrolling), ctrlAltK);
    EXPECT_EQ(p.shown(A::captureScrolling), u"Ctrl+Alt+K"_s);
    EXPECT_TRUE(p.registered(area)) << "the other hot keys stay registered";
}

TEST(ShortcutSettings, TheClearButtonTakesTheBindingAwayAndRestoringBringsBackTheDefaults)
{
    ShortcutPage p;
    // Clearing removes the action from the bindings map rather than storing an empty combination,
    // and its hot key is no longer registered.
    p.recorder(A::captureArea).clearButton().click();
    EXPECT_FALSE(p.stored().bindings.contains(A::captureArea));
    EXPECT_EQ(p.shown(A::captureArea), u"Nessuna"_s);
    EXPECT_FALSE(p.registered(area));

    // Two rows are left warning, one for a refused combination and one for a taken one, so
    // restoring can be seen to hide both warnings.
    p.record(A::captureFullScreen, {Qt::Key_A, Qt::ShiftModifier, 30});
    p.grabber->holdElsewhere(ctrlAltK);
    p.record(A::captureWindow, {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 37});
    ASSERT_FALSE(p.warning(A::captureFullScreen).isHidden());
    ASSERT_FALSE(p.warning(A::captureWindow).isHidden());

    p.page->restoreButton()->click();
    EXPECT_EQ(p.stored(), HotkeyConfiguration::defaults());
    EXPECT_TRUE(p.registered(area));
    // After restoring, four actions have default combinations and the others show "Nessuna".
    const std::pair<A, const char16_t*> rows[] = {
        {A::captureArea, u"Ctrl+Maiusc+2"},      {A::captureFullScreen, u"Ctrl+Maiusc+1"},
        {A::recognizeText, u"Ctrl+Alt+Super+O"}, {A::captureAllInOne, u"Ctrl+Super+Maiusc+2"},
        {A::captureWindow, u"Nessuna"},          {A::captureActiveWindow, u"Nessuna"},
        {A::captureScrolling, u"Nessuna"},       {A::captureFixedArea, u"Nessuna"},
    };
    for (const auto& [action, shown] : rows) {
        EXPECT_EQ(p.shown(action), QString::fromUtf16(shown));
        EXPECT_TRUE(p.warning(action).isHidden());
    }
}

TEST(ShortcutSettings, LeavingThePageOrClosingTheWindowWhileRecordingBringsTheHotKeysBack)
{
    // Two ways listening can end without a key: switching to tab 0, or closing the window.
    const std::pair<const char*, std::function<void(ShortcutPage&)>> endings[] = {
        {"page switched", [](ShortcutPage& p) { p.controller->selectTab(0); }},
        {"window closed", [](ShortcutPage& p) { p.controller->window().close(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        ShortcutPage p;
        p.controller->show();
        p.controller->selectTab(2);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.controller->window()));
        QTest::mouseClick(&p.recorder(A::captureArea), Qt::LeftButton, {}, QPoint(20, 12));
        ASSERT_TRUE(p.recorder(A::captureArea).isRecording());
        // While the recorder listens, even bindings it is not changing are unregistered.
        ASSERT_FALSE(p.registered(area));

        end(p);
        EXPECT_FALSE(p.recorder(A::captureArea).isRecording());
        EXPECT_TRUE(p.registered(area));
        EXPECT_EQ(p.stored(), HotkeyConfiguration::defaults());
    }
}

// Where the session does not hear hot keys, or cannot do what an action does, the action's
// field is disabled and says why; a click on it does not start listening.
TEST(ShortcutSettings, FieldsOfWhatTheSessionCannotDoAreDisabledAndSayWhy)
{
    const QString noWindows = u"Nessuna finestra in questa sessione."_s;
    const QString noKeys = u"Nessuna scorciatoia globale in questa sessione."_s;
    for (const ScreenCapabilities& session : {ScreenCapabilities().without(ScreenCapability::windowCapture, noWindows),
                                              ScreenCapabilities().without(ScreenCapability::globalHotkeys, noKeys)}) {
        const bool deaf = !session.has(ScreenCapability::globalHotkeys);
        SCOPED_TRACE(deaf ? "no hot keys" : "no window captures");
        ShortcutPage f(session);
        for (const auto& [action, text] : EnumTexts<HotkeyAction>::table) {
            SCOPED_TRACE(text);
            // An action needs window capture when the command it runs is of a kind that needs that
            // capability.
            const bool takesWindows = row(commandFor(action).kind).needs == ScreenCapability::windowCapture;
            // Without hot keys, every field is disabled with noKeys. Without window capture, only
            // the fields of actions that need it are disabled, with noWindows, and the rest stay
            // enabled with no tooltip.
            const QString why = deaf ? noKeys : takesWindows ? noWindows : QString();
            EXPECT_EQ(f.recorder(action).isEnabled(), why.isEmpty());
            EXPECT_EQ(f.recorder(action).toolTip(), why);
        }
        // captureWindow's field is disabled in both sessions, so a click must not start listening.
        QTest::mouseClick(&f.recorder(A::captureWindow), Qt::LeftButton);
        EXPECT_FALSE(f.recorder(A::captureWindow).isRecording());
        // Restoring the defaults is offered only where the session hears hot keys.
        EXPECT_EQ(f.page->restoreButton()->isEnabled(), !deaf);
    }
}
