/*
 * Holds a display connection of its own to the X server on $DISPLAY, interns the _NET_WM_PID and
 * WM_STATE atoms once in the constructor, and answers each query with a few requests on that
 * connection. embeddedIconOf walks the window tree one level at a time below the top-level
 * windows, looking for a viewable window whose _NET_WM_PID is the given process and which has no
 * WM_STATE. screenRect turns a window's size and its origin, translated to the root, into a screen
 * rectangle. publishForeground writes or deletes _NET_SYSTEM_TRAY_COLORS on the window that owns
 * the screen-0 tray selection. The destructor closes the connection that every method uses.
 */
#include "support/desktop/TrayProbe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vorlix::test {

namespace {

// libxcb hands out each reply as a block to be released with free; Reply wraps it so that every
// continue or early return in the walks below still releases it.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

} // namespace

TrayProbe::TrayProbe()
{
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected, so it is released before the throw.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("no X server on $DISPLAY");
    }
    // The root of the first screen listed in the server's setup; the tree walk starts there and
    // screenRect translates to it.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const auto atomOf = [this](const char* name) {
        const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        // A name that cannot be interned becomes XCB_ATOM_NONE, so a later lookup of that property
        // finds nothing rather than failing here.
        return atom ? atom->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
    };
    m_pidAtom = atomOf("_NET_WM_PID");
    m_wmStateAtom = atomOf("WM_STATE");
}

TrayProbe::~TrayProbe() { xcb_disconnect(m_connection); }

std::optional<std::uint32_t> TrayProbe::embeddedIconOf(pid_t pid) const
{
    // Every window below the top-level ones, breadth first; the requests of one level go
    // out together.
    std::vector<xcb_window_t> level{m_root};
    // The root's children are the top-level windows; they are listed but never checked, so only
    // their children and deeper windows can be reported as embedded icons.
    bool topLevel = true;
    while (!level.empty()) {
        // Every tree request of a level is sent before any reply is read, so one level costs one
        // round trip rather than one per window.
        std::vector<xcb_query_tree_cookie_t> trees;
        for (xcb_window_t window : level)
            trees.push_back(xcb_query_tree(m_connection, window));
        std::vector<xcb_window_t> next;
        for (xcb_query_tree_cookie_t cookie : trees) {
            const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, cookie, nullptr));
            // A window destroyed between being listed and being queried gives no reply; its
            // subtree is dropped.
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
        }
        if (!topLevel) {
            // Three requests per child of this level, all sent before the first reply is read, as
            // with the tree requests.
            std::vector<xcb_get_property_cookie_t> pids;
            std::vector<xcb_get_property_cookie_t> states;
            std::vector<xcb_get_window_attributes_cookie_t> attributes;
            for (xcb_window_t window : next) {
                // One 32-bit CARDINAL is asked for; a property of another type or size fails the
                // four-byte length check below.
                pids.push_back(xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1));
                states.push_back(xcb_get_property(m_connection, 0, window, m_wmStateAtom, XCB_ATOM_ANY, 0, 1));
                attributes.push_back(xcb_get_window_attributes(m_connection, window));
            }
            std::optional<std::uint32_t> found;
            // The replies of every window are taken even after a match, so none stays queued on
            // the connection.
            for (std::size_t i = 0; i < next.size(); ++i) {
                const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(m_connection, pids[i], nullptr));
                const Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(m_connection, states[i], nullptr));
                const Reply<xcb_get_window_attributes_reply_t> attribute(
                    xcb_get_window_attributes_reply(m_connection, attributes[i], nullptr));
                if (found || !property || !attribute || xcb_get_property_value_length(property.get()) != 4)
                    continue;
                // A window the window manager took into its frame is no tray's icon.
                if (state && state->type != XCB_ATOM_NONE)
                    continue;
                // The pid is compared as an unsigned 32-bit value, the form _NET_WM_PID stores;
                // the first matching window of the level wins.
                const auto owner = *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
                if (owner == static_cast<std::uint32_t>(pid) && attribute->map_state == XCB_MAP_STATE_VIEWABLE)
                    found = next[i];
            }
            // The search ends at the first level with a match, so a window nearer the root is
            // preferred over a deeper one.
            if (found)
                return found;
        }
        level = std::move(next);
        topLevel = false;
    }
    return std::nullopt;
}

// Geometry gives the size, but its position is relative to the parent; translating the window's
// own (0, 0) to the root gives the screen origin. Example: a 22 × 22 icon whose corner lies at
// root (1800, 1058) gives QRect(1800, 1058, 22, 22).
std::optional<QRect> TrayProbe::screenRect(std::uint32_t window) const
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

bool TrayProbe::publishForeground(std::optional<QColor> color) const
{
    // The tray atoms are interned on each call, as only the constructor's two atoms are kept; a
    // failed lookup gives XCB_ATOM_NONE.
    const auto atomOf = [this](const char* name) {
        const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    };
    // The owner of the screen-0 tray selection is the tray's window, where the colours are
    // published.
    const Reply<xcb_get_selection_owner_reply_t> tray(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atomOf("_NET_SYSTEM_TRAY_S0")), nullptr));
    if (!tray || tray->owner == XCB_WINDOW_NONE)
        return false;
    const xcb_atom_t colors = atomOf("_NET_SYSTEM_TRAY_COLORS");
    if (!color) {
        xcb_delete_property(m_connection, tray->owner, colors);
    } else {
        // The text colour, then the error, warning and success colours, 16 bits a channel.
        const QRgba64 rgb = color->rgba64();
        // rgba64 widens each channel to 16 bits; QColor(255, 0, 0), for instance, gives 0xffff, 0,
        // 0.
        std::vector<std::uint32_t> values{rgb.red(), rgb.green(), rgb.blue()};
        // Nine more values: error as 0xffff, 0, 0; warning as 0xffff, 0xffff, 0; success as 0,
        // 0xffff, 0, which makes twelve 32-bit values in all.
        values.insert(values.end(), {0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0});
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, tray->owner, colors, XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
    }
    // Delete and change requests are only queued by libxcb; the flush sends them now, so true
    // means they were sent, not that the tray acted on them.
    xcb_flush(m_connection);
    return true;
}

} // namespace vorlix::test
