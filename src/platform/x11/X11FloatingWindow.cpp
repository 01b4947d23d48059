/*
 * Asks the window manager, through EWMH, to show a window on every desktop, keep it above others
 * or stop doing so, and holds its aspect ratio through WM_NORMAL_HINTS. For a shown window the
 * calls send client messages to the root window; for an unmapped one they write the properties the
 * manager reads at mapping. Each public call does nothing without Qt's xcb connection and flushes
 * its requests before returning.
 */
#include "platform/FloatingWindow.h"
#include "platform/x11/X11Connection.h"

#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vorlix {

namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr std::uint32_t netWmStateRemove = 0;
constexpr std::uint32_t netWmStateAdd = 1;
// EWMH's source indication for a normal application, sent in every client message below.
constexpr std::uint32_t sourceApplication = 1;

// WM_NORMAL_HINTS: 18 CARD32 fields; the aspect flag and the min and max aspect fields.
constexpr std::size_t sizeHintsFields = 18;
constexpr std::uint32_t aspectFlag = 1u << 7;
constexpr std::size_t minAspectField = 11;
constexpr std::size_t maxAspectField = 13;

// The atoms of the window's _NET_WM_STATE.
std::vector<xcb_atom_t> states(xcb_connection_t* c, xcb_window_t window)
{
    // The length is counted in 32-bit units, so at most 64 atoms are read.
    const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, internAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    // An absent property comes back with format 0, so the window then holds no states.
    if (!current || current->format != 32)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
    // The value length is in bytes, hence the division by 4 to count atoms.
    return {atoms, atoms + xcb_get_property_value_length(current.get()) / 4};
}

bool hasState(xcb_connection_t* c, xcb_window_t window, xcb_atom_t state)
{
    const std::vector<xcb_atom_t> held = states(c, window);
    return std::find(held.begin(), held.end(), state) != held.end();
}

// Adds `added` to the window's _NET_WM_STATE: asked of the window manager for a shown window,
// written into the list it reads when the window is mapped otherwise (the toolkit adds its
// own states to that list).
void addState(xcb_connection_t* c, QWindow& window, xcb_atom_t added)
{
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    // Once a window is mapped, the manager owns _NET_WM_STATE and reads changes only as client
    // messages.
    if (window.isVisible()) {
        if (const xcb_window_t root = rootOf(c, id); root != XCB_WINDOW_NONE)
            sendToWindowManager(c, root, id, state, {netWmStateAdd, added, 0, sourceApplication, 0});
        return;
    }
    // APPEND would write the atom again on a second call before mapping, so a held state is
    // skipped.
    if (hasState(c, id, added))
        return;
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &added);
}

} // namespace

void showOnAllDesktops(QWindow& window)
{
    xcb_connection_t* c = qtX11Connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t desktop = internAtom(c, "_NET_WM_DESKTOP");
    if (window.isVisible()) {
        if (const xcb_window_t root = rootOf(c, id); root != XCB_WINDOW_NONE)
            sendToWindowManager(c, root, id, desktop, {allDesktops, sourceApplication, 0, 0, 0});
    } else {
        // Written before mapping, the property is read by the manager when the window appears.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    }
    addState(c, window, internAtom(c, "_NET_WM_STATE_STICKY"));
    xcb_flush(c);
}

void keepAboveOthers(QWindow& window)
{
    xcb_connection_t* c = qtX11Connection();
    if (!c)
        return;
    addState(c, window, internAtom(c, "_NET_WM_STATE_ABOVE"));
    xcb_flush(c);
}

void stopKeepingAboveOthers(QWindow& window)
{
    xcb_connection_t* c = qtX11Connection();
    // Only a shown window is asked to drop the state; for a hidden one nothing is sent.
    if (!c || !window.isVisible())
        return;
    const auto id = xcb_window_t(window.winId());
    if (const xcb_window_t root = rootOf(c, id); root != XCB_WINDOW_NONE)
        sendToWindowManager(c, root, id, internAtom(c, "_NET_WM_STATE"),
                            {netWmStateRemove, internAtom(c, "_NET_WM_STATE_ABOVE"), 0, sourceApplication, 0});
    xcb_flush(c);
}

bool isKeptAboveOthers(QWindow& window)
{
    xcb_connection_t* c = qtX11Connection();
    // A hidden window reports false, whatever its property holds.
    return c && window.isVisible() && hasState(c, xcb_window_t(window.winId()), internAtom(c, "_NET_WM_STATE_ABOVE"));
}

void keepAspectRatio(QWindow& window, QSize ratio)
{
    xcb_connection_t* c = qtX11Connection();
    // An empty ratio, with a width or height of 0 or less, would give the manager a zero term, so
    // it is ignored.
    if (!c || ratio.isEmpty())
        return;
    const auto id = xcb_window_t(window.winId());
    // Zeroed, so an absent or short property leaves the unread fields at 0.
    std::array<std::uint32_t, sizeHintsFields> hints{};
    const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, sizeHintsFields), nullptr));
    if (current && current->format == 32) {
        const auto length = std::min<std::size_t>(sizeHintsFields, xcb_get_property_value_length(current.get()) / 4);
        std::memcpy(hints.data(), xcb_get_property_value(current.get()), length * 4);
    }
    // The other flags read from the property are kept.
    hints[0] |= aspectFlag;
    // Equal minimum and maximum pin the ratio: for 16×9, fields 11 and 13 get 16 and fields 12 and
    // 14 get 9.
    hints[minAspectField] = hints[maxAspectField] = std::uint32_t(ratio.width());
    hints[minAspectField + 1] = hints[maxAspectField + 1] = std::uint32_t(ratio.height());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        std::uint32_t(hints.size()), hints.data());
    xcb_flush(c);
}

} // namespace vorlix
