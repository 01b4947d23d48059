/*
 * Reads and changes where the window manager puts a QWindow on X11, over Qt's own xcb connection:
 * the margins its decorations add, the rectangle and stacking place of its frame, and stacking one
 * window directly below another's frame. The frame is found by climbing parents until a child of
 * the root, so the rectangle, stacking place and sibling used for restacking are those of the
 * window manager's outer window. windowFrameExtents may block the calling thread for up to its
 * timeout while it polls for the window manager's answer.
 */
#include "platform/WindowFrame.h"
#include "platform/x11/X11Connection.h"

#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstring>

namespace vorlix {

namespace {

// _NET_FRAME_EXTENTS: left, right, top, bottom, as CARD32.
std::optional<QMargins> frameExtentsProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents)
{
    // Asks for exactly four 32-bit values from offset 0. A window whose manager never set the
    // property, or set it with another length, gives nothing rather than partial margins.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4 * 4)
        return std::nullopt;
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The property's order is left, right, top, bottom, and QMargins takes left, top, right,
    // bottom, hence the indices 0, 2, 1, 3.
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

// The frame around `window`: its ancestor that is a child of the root, or itself where
// none frames it; nothing when it is gone.
std::optional<xcb_window_t> frameOf(xcb_connection_t* c, xcb_window_t window)
{
    // Each level costs one query_tree round trip. A failed request, as for a destroyed window,
    // ends the climb with nothing.
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return std::nullopt;
        // A window that is already a root child is its own frame, which is also the answer when no
        // window manager reparents it.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

// Whether the running window manager lists `atom` among what it supports (_NET_SUPPORTED).
bool windowManagerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom)
{
    const xcb_atom_t supported = internAtom(c, "_NET_SUPPORTED");
    // Long enough for any window manager's list.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    // A missing property, when no EWMH window manager runs, or one of another format counts as
    // unsupported.
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes and each atom takes 4 of them.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == atom)
            return true;
    return false;
}

} // namespace

std::optional<QMargins> windowFrameExtents(QWindow& window, std::chrono::milliseconds timeout)
{
    xcb_connection_t* c = qtX11Connection();
    if (!c)
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE)
        return std::nullopt;
    // Where the window manager has already framed the window, the property is there and no request
    // is sent.
    if (const std::optional<QMargins> known = frameExtentsProperty(c, id, extents))
        return known;
    const xcb_window_t root = rootOf(c, id);
    const xcb_atom_t request = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // When the request is not supported it would go unanswered, so the wait is skipped instead of
    // running out the whole timeout.
    if (root == XCB_WINDOW_NONE || request == XCB_ATOM_NONE || !windowManagerSupports(c, root, request))
        return std::nullopt;

    // The window manager answers by setting the property on the window, from the window's
    // type and hints as they stand now.
    sendToWindowManager(c, root, id, request);
    // Flushed before polling, so the request reaches the window manager while the loop waits.
    xcb_flush(c);
    QElapsedTimer waited;
    waited.start();
    // The property is read again every 2 ms, with the thread asleep in between. With a 100 ms
    // timeout that is about 50 reads before giving up.
    while (waited.elapsed() < timeout.count()) {
        if (const std::optional<QMargins> answered = frameExtentsProperty(c, id, extents))
            return answered;
        QThread::msleep(2);
    }
    return std::nullopt;
}

std::optional<QRect> windowFramePlace(const QWindow& window)
{
    xcb_connection_t* c = qtX11Connection();
    if (!c || !window.handle())
        return std::nullopt;
    const std::optional<xcb_window_t> frame = frameOf(c, xcb_window_t(window.winId()));
    if (!frame)
        return std::nullopt;
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, *frame), nullptr));
    if (!geometry)
        return std::nullopt;
    // The frame is a root child, so x and y are root coordinates of the border's outer corner. The
    // border is added on both sides: an 800-wide frame with a 1-pixel border gives 802.
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

std::optional<int> windowStackingPlace(const QWindow& window)
{
    xcb_connection_t* c = qtX11Connection();
    if (!c || !window.handle() || !window.isVisible())
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const std::optional<xcb_window_t> frame = frameOf(c, id);
    const xcb_window_t root = rootOf(c, id);
    if (!frame || root == XCB_WINDOW_NONE)
        return std::nullopt;
    // The root's children come bottom to top.
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return std::nullopt;
    // Position 0 is the bottom-most root child, and a larger number means higher in the stack.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const xcb_window_t* found = std::find(children, children + count, *frame);
    // A frame that is not among the root's children at the moment of the query gives nothing.
    return found == children + count ? std::nullopt : std::optional<int>(int(found - children));
}

void stackJustBelow(const QWindow& window, const QWindow& above)
{
    xcb_connection_t* c = qtX11Connection();
    if (!c || !window.handle() || !above.handle() || !window.isVisible() || !above.isVisible())
        return;
    const std::optional<xcb_window_t> frame = frameOf(c, xcb_window_t(above.winId()));
    if (!frame)
        return;
    // Sibling first, then stack mode, the order of the bits in the value mask; `window` goes
    // directly below the frame of `above`.
    const std::array<std::uint32_t, 2> values{*frame, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, xcb_window_t(window.winId()), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values.data());
    // Flushed so the restacking is sent now rather than with later traffic.
    xcb_flush(c);
}

} // namespace vorlix
