// The services of the session the program runs in come from one choice of its platform,
// and the hot keys obey what the screens say the session allows.

#include "platform/PlatformSession.h"

#include "platform/FakeHotkeyGrabber.h"
#include "platform/FakeScreenSource.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace vorlix;

namespace {

constexpr KeyCombo areaCombo{KeyCode::digit2, KeyCombo::Modifiers::command | KeyCombo::Modifiers::shift};

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name))
    {
        m_had = qEnvironmentVariableIsSet(name);
        qputenv(name, value);
    }
    ~ScopedEnvironment() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had = false;
};

} // namespace

TEST(PlatformSession, WithoutADisplayTheFakesServeEverythingAndNameKeysByUsPosition)
{
    const ScopedEnvironment session("XDG_SESSION_TYPE", "x11");
    const PlatformSession platform = makePlatformSession();
    EXPECT_NE(dynamic_cast<FakeScreenSource*>(platform.screens.get()), nullptr);
    EXPECT_NE(dynamic_cast<FakeHotkeyGrabber*>(&platform.hotkeys->grabber()), nullptr);
    EXPECT_EQ(platform.screens->capabilities(), ScreenCapabilities());
    EXPECT_TRUE(platform.hotkeys->registerCombo(areaCombo, [] {}));
    EXPECT_EQ(platform.clipboard, nullptr) << "copies go to Qt's clipboard";

    struct Case {
        std::uint32_t keyCode;
        const char* expected;
    };
    const Case cases[] = {{KeyCode::digit2, "2"}, {KeyCode::o, "o"}, {KeyCode::space, "?"}, {0xFFFF, "?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyCode);
        EXPECT_EQ(platform.hotkeys->keyCharacter({c.keyCode, KeyCombo::Modifiers::command}),
                  QString::fromUtf8(c.expected));
    }
}

// The program's X11 connection under Wayland is XWayland's, which hears no key pressed in
// another program's window: the session's screens say so, and its hot keys grab nothing.
TEST(PlatformSession, AWaylandSessionsHotKeysRegisterNothingAsItsScreensSay)
{
    const ScopedEnvironment session("XDG_SESSION_TYPE", "wayland");
    // No desktop portal to reach: nothing here asks it anything.
    const ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorlix-test-bus");
    const PlatformSession platform = makePlatformSession();
    const ScreenCapabilities capabilities = platform.screens->capabilities();
    EXPECT_FALSE(capabilities.has(ScreenCapability::globalHotkeys));
    EXPECT_FALSE(capabilities.whyNot(ScreenCapability::globalHotkeys).isEmpty());
    EXPECT_FALSE(platform.hotkeys->hearsGlobalKeys());
    EXPECT_EQ(platform.hotkeys->registerCombo(areaCombo, [] {}).error, HotkeyRegistrationError::unavailable());
    EXPECT_EQ(platform.hotkeys->registrationCount(), 0u);
}
