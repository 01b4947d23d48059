#pragma once
// Global hot keys: key combinations that run a handler while the program is in the
// background, whatever window has the keyboard.
//
// Each registration gets an id, counted from 1 and never reused within the centre's
// life, also when the registration fails. Handlers run on the main thread, from a
// later turn of the event loop than the press; a handler unregistered in between does
// not run. All calls are made on the main thread.
//
// A session without global hot keys (ScreenCapability::globalHotkeys) hears no key pressed
// in another program's window: there the centre grabs nothing, and every registration
// fails as `unavailable`, whoever asks.

#include "platform/HotkeyGrabber.h"
#include "platform/ScreenCapabilities.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vorlix {

class HotkeyCenter {
public:
    using Handler = std::function<void()>;

    // The outcome of one registration: its id, and the error when it failed.
    struct Registration {
        std::uint32_t id = 0;
        std::optional<HotkeyRegistrationError> error;

        explicit operator bool() const { return !error; }
    };

    // Over `grabber`, in a session that allows what `session` says (the session's own
    // centre is made with its screen source: PlatformSession.h).
    explicit HotkeyCenter(std::unique_ptr<HotkeyGrabber> grabber, ScreenCapabilities session = {});
    ~HotkeyCenter();
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    // Whether the session lets registrations hold; why not is the session's reason for
    // ScreenCapability::globalHotkeys.
    bool hearsGlobalKeys() const { return m_session.has(ScreenCapability::globalHotkeys); }

    // Registers `combo`; a combination already registered here, or held by another
    // program, is `alreadyTaken`; any, where the session has no global hot keys,
    // `unavailable`.
    Registration registerCombo(const KeyCombo& combo, Handler handler);
    void unregister(std::uint32_t id);
    // Unregisters everything; ids go on counting.
    void unregisterAll();

    // The character of the combination's key in the current keyboard layout, without
    // modifiers, for showing a shortcut; "?" when the key gives none.
    QString keyCharacter(const KeyCombo& combo) const;
    // Called on the main thread when the keyboard layout or mapping changed (the grabs
    // already follow it): shown shortcuts may have other key characters now.
    void setKeyboardChangeHandler(Handler handler) { m_grabber->setKeyboardChangeHandler(std::move(handler)); }

    std::uint32_t nextID() const { return m_nextID; }
    std::size_t registrationCount() const { return m_handlers.size(); }
    HotkeyGrabber& grabber() { return *m_grabber; }

private:
    struct Entry {
        KeyCombo combo;
        Handler handler;
    };

    void firePressed(std::uint32_t id);

    std::unique_ptr<HotkeyGrabber> m_grabber;
    ScreenCapabilities m_session;
    std::map<std::uint32_t, Entry> m_handlers;
    std::uint32_t m_nextID = 1;
    // Owns the queued handler calls, so none runs after the centre is gone.
    QObject m_queue;
};

} // namespace vorlix
