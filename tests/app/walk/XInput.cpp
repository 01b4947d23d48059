/*
 * Sends fake pointer, button and key events through the XTest extension on one xcb connection
 * opened by the constructor, and asks the window manager to close windows with a client message to
 * the root window. The constructor copies the server's keyboard map once, and keyDown and keyUp
 * search that copy for a keycode, so a map changed later is not seen. press and keyDown record
 * what they hold down. release, keyUp and releaseAll forget it, so the destructor can let go of
 * everything before it disconnects. Every event is flushed as soon as it is queued.
 */
#include "app/walk/XInput.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

namespace vorlix::test {

namespace {

// The keys the walk types, by their X names.
const std::map<std::string, std::uint32_t>& keysymTable()
{
    // Built once, on the first call. Letters and digits are added by the loops below, each using
    // its own character code as its keysym.
    static const std::map<std::string, std::uint32_t> table = [] {
        std::map<std::string, std::uint32_t> keysyms{
            {"space", 0x20},    {"Escape", 0xff1b},    {"Return", 0xff0d},     {"Tab", 0xff09},   {"BackSpace", 0xff08},
            {"Delete", 0xffff}, {"Left", 0xff51},      {"Up", 0xff52},         {"Right", 0xff53}, {"Down", 0xff54},
            {"Home", 0xff50},   {"End", 0xff57},       {"Prior", 0xff55},      {"Next", 0xff56},  {"F1", 0xffbe},
            {"F2", 0xffbf},     {"Shift_L", 0xffe1},   {"Control_L", 0xffe3},  {"Alt_L", 0xffe9}, {"Super_L", 0xffeb},
            {"plus", 0x2b},     {"minus", 0x2d},       {"equal", 0x3d},        {"comma", 0x2c},   {"period", 0x2e},
            {"slash", 0x2f},    {"bracketleft", 0x5b}, {"bracketright", 0x5d},
        };
        for (char c = 'a'; c <= 'z'; ++c)
            keysyms[std::string(1, c)] = std::uint32_t(c);
        for (char c = '0'; c <= '9'; ++c)
            keysyms[std::string(1, c)] = std::uint32_t(c);
        return keysyms;
    }();
    return table;
}

} // namespace

XInput::XInput()
{
    // A null display name means $DISPLAY. xcb_connect returns a connection object even when it
    // fails, so the error is checked on it and it is still disconnected to free it.
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("no X server for the input");
    }
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // Only the first screen's root is used. Motion and the close request both go to it.
    m_root = xcb_setup_roots_iterator(setup).data->root;
    // A null reply means the server has no XTest or the request failed. A reply is allocated by
    // xcb and freed with std::free.
    xcb_test_get_version_reply_t* version =
        xcb_test_get_version_reply(m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr);
    if (!version) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("the X server has no XTest");
    }
    std::free(version);
    m_firstKeycode = setup->min_keycode;
    // The number of keycodes in the server's range: for example, min 8 and max 255 give 248.
    const std::uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, m_firstKeycode, count), nullptr);
    // Without a reply the map stays empty and m_keysymsPerKeycode stays 0, so keycode() finds
    // nothing and every keyDown and keyUp returns false.
    if (mapping) {
        m_keysymsPerKeycode = mapping->keysyms_per_keycode;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        // The symbols come row by row: keycode k's row starts at (k − first) ×
        // keysyms_per_keycode.
        m_keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping));
        std::free(mapping);
    }
}

XInput::~XInput()
{
    // Held buttons and keys are released while the connection is still open, so the server is not
    // left with them pressed.
    releaseAll();
    xcb_disconnect(m_connection);
}

std::optional<std::uint32_t> XInput::keysymNamed(const std::string& name)
{
    const auto& table = keysymTable();
    const auto found = table.find(name);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

// The first key whose unshifted symbol is `keysym`.
std::optional<std::uint8_t> XInput::keycode(std::uint32_t keysym) const
{
    // Also keeps the loop below from stepping by zero.
    if (m_keysymsPerKeycode == 0)
        return std::nullopt;
    // Steps one row per keycode and looks only at column 0. For example, with 7 per keycode and
    // first keycode 8, a match at i = 21 gives keycode 8 + 21 / 7 = 11.
    for (std::size_t i = 0; i < m_keysyms.size(); i += m_keysymsPerKeycode)
        if (m_keysyms[i] == keysym)
            return std::uint8_t(m_firstKeycode + i / m_keysymsPerKeycode);
    return std::nullopt;
}

void XInput::fake(std::uint8_t type, std::uint8_t detail)
{
    // The detail is a button number or a keycode. XCB_CURRENT_TIME lets the server stamp the
    // event.
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
}

void XInput::move(int x, int y)
{
    // Absolute motion relative to the root window. The coordinates are narrowed to int16_t as the
    // request carries them.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(x), std::int16_t(y),
                        0);
    xcb_flush(m_connection);
}

void XInput::press(Button button)
{
    const auto detail = std::uint8_t(button);
    // Recorded once even if pressed twice, so releaseAll sends one release per button.
    if (std::ranges::find(m_buttonsDown, detail) == m_buttonsDown.end())
        m_buttonsDown.push_back(detail);
    fake(XCB_BUTTON_PRESS, detail);
}

void XInput::release(Button button)
{
    const auto detail = std::uint8_t(button);
    // The release is sent even for a button this object never pressed.
    std::erase(m_buttonsDown, detail);
    fake(XCB_BUTTON_RELEASE, detail);
}

bool XInput::keyDown(std::uint32_t keysym)
{
    // For an unmapped keysym nothing is sent and m_keysDown is unchanged.
    const std::optional<std::uint8_t> code = keycode(keysym);
    if (!code)
        return false;
    if (std::ranges::find(m_keysDown, *code) == m_keysDown.end())
        m_keysDown.push_back(*code);
    fake(XCB_KEY_PRESS, *code);
    return true;
}

bool XInput::keyUp(std::uint32_t keysym)
{
    const std::optional<std::uint8_t> code = keycode(keysym);
    if (!code)
        return false;
    std::erase(m_keysDown, *code);
    fake(XCB_KEY_RELEASE, *code);
    return true;
}

void XInput::closeWindow(std::uint32_t window)
{
    const char name[] = "_NET_CLOSE_WINDOW";
    // only_if_exists is 0, so the server creates the atom if it lacks it. Without a reply nothing
    // is sent.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    // EWMH close request: data32[0] is the timestamp and data32[1] the source indication.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom->atom;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a pager: the manager does not second-guess it
    std::free(atom);
    // Sent to the root with the substructure masks, where the window manager selects redirection,
    // with propagate off.
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

void XInput::releaseAll()
{
    // std::exchange empties each list before its releases go out, so a second call, such as the
    // destructor's after an explicit one, sends nothing.
    for (const std::uint8_t button : std::exchange(m_buttonsDown, {}))
        fake(XCB_BUTTON_RELEASE, button);
    for (const std::uint8_t key : std::exchange(m_keysDown, {}))
        fake(XCB_KEY_RELEASE, key);
}

} // namespace vorlix::test
