#pragma once
// Pointer and key input through the X server, as a person's hands give it: XTest events on
// $DISPLAY, which the window manager and every program see as real input. Positions are
// the screen's own pixels (device pixels); keys are keysyms, found in the server's keyboard
// map. Each call sends at once; nothing waits for the receiver. Closing a window goes
// through the window manager, as a pager asks it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace vorlix::test {

class XInput {
public:
    enum class Button : std::uint8_t { left = 1, middle = 2, right = 3, wheelUp = 4, wheelDown = 5 };

    // Connects to $DISPLAY; throws std::runtime_error without a server or XTest.
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    void move(int x, int y);
    void press(Button button);
    void release(Button button);
    // False when the keyboard map has no key for `keysym`.
    bool keyDown(std::uint32_t keysym);
    bool keyUp(std::uint32_t keysym);
    // Asks the window manager to close `window` (a client window), as its close button does.
    void closeWindow(std::uint32_t window);
    // Lets go of every button and key this object holds down.
    void releaseAll();

    // The keysym of an X name such as "Escape", "a" or "Control_L"; nullopt for a name the
    // table below does not know.
    static std::optional<std::uint32_t> keysymNamed(const std::string& name);

private:
    std::optional<std::uint8_t> keycode(std::uint32_t keysym) const;
    void fake(std::uint8_t type, std::uint8_t detail);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint8_t m_firstKeycode = 0;
    std::uint8_t m_keysymsPerKeycode = 0;
    std::vector<std::uint32_t> m_keysyms;
    std::vector<std::uint8_t> m_keysDown;
    std::vector<std::uint8_t> m_buttonsDown;
};

} // namespace vorlix::test
