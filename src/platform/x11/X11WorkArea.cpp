#include "platform/WorkArea.h"
#include "platform/x11/X11Connection.h"

#include <QScreen>

#include <array>
#include <cstdint>
#include <vector>

namespace vorlix {

namespace {

// The windows that may keep a strip of the screen: the root's children and theirs, as a
// window manager holds its clients in frames of its own.
std::vector<xcb_window_t> shownWindowsAndTheirChildren(xcb_connection_t* c, xcb_window_t root)
{
    std::vector<xcb_window_t> windows;
    const Reply<xcb_query_tree_reply_t> top(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!top)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(top.get());
    const int count = xcb_query_tree_children_length(top.get());
    // Every request goes out before the first answer is awaited: two round trips in all.
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_query_tree_cookie_t> trees;
    for (int i = 0; i < count; ++i) {
        attributes.push_back(xcb_get_window_attributes(c, children[i]));
        trees.push_back(xcb_query_tree(c, children[i]));
    }
    for (int i = 0; i < count; ++i) {
        const Reply<xcb_get_window_attributes_reply_t> shown(
            xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        const Reply<xcb_query_tree_reply_t> inside(xcb_query_tree_reply(c, trees[i], nullptr));
        if (!shown || shown->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        windows.push_back(children[i]);
        if (inside)
            windows.insert(windows.end(), xcb_query_tree_children(inside.get()),
                           xcb_query_tree_children(inside.get()) + xcb_query_tree_children_length(inside.get()));
    }
    return windows;
}

enum class Edge { left, right, top, bottom };

// A strip along one edge of the root window that a dock keeps, in the server's pixels.
struct KeptStrip {
    Edge edge;
    QRect strip;
};

// The strips a dock's _NET_WM_STRUT_PARTIAL (`values`: left, right, top, bottom, then where
// each strip starts and ends along its edge) or _NET_WM_STRUT (the first four alone, each
// the whole edge long) keeps.
std::vector<KeptStrip> keptStrips(const std::uint32_t* values, int count, QSize root)
{
    std::array<std::uint32_t, 12> strut{};
    for (int i = 0; i < count && i < 12; ++i)
        strut[std::size_t(i)] = values[i];
    if (count < 12) {
        strut[5] = strut[7] = std::uint32_t(root.height() - 1);
        strut[9] = strut[11] = std::uint32_t(root.width() - 1);
    }
    const auto [left, right, top, bottom, leftStart, leftEnd, rightStart, rightEnd, topStart, topEnd, bottomStart,
                bottomEnd] = strut;
    const auto along = [](std::uint32_t start, std::uint32_t end) { return int(end) - int(start) + 1; };
    std::vector<KeptStrip> strips;
    if (left > 0)
        strips.push_back({Edge::left, QRect(0, int(leftStart), int(left), along(leftStart, leftEnd))});
    if (right > 0)
        strips.push_back(
            {Edge::right, QRect(root.width() - int(right), int(rightStart), int(right), along(rightStart, rightEnd))});
    if (top > 0)
        strips.push_back({Edge::top, QRect(int(topStart), 0, along(topStart, topEnd), int(top))});
    if (bottom > 0)
        strips.push_back({Edge::bottom, QRect(int(bottomStart), root.height() - int(bottom),
                                              along(bottomStart, bottomEnd), int(bottom))});
    return strips;
}

// `area` less what `kept` takes of it, off the edge the strip is kept along.
QRect without(QRect area, const KeptStrip& kept)
{
    const QRect taken = area & kept.strip;
    if (taken.isEmpty())
        return area;
    switch (kept.edge) {
    case Edge::left:
        area.setLeft(taken.right() + 1);
        break;
    case Edge::right:
        area.setRight(taken.left() - 1);
        break;
    case Edge::top:
        area.setTop(taken.bottom() + 1);
        break;
    case Edge::bottom:
        area.setBottom(taken.top() - 1);
        break;
    }
    return area;
}

} // namespace

QRect workArea(const QScreen& screen)
{
    const QRect available = screen.availableGeometry();
    xcb_connection_t* c = qtX11Connection();
    if (!c)
        return available;
    const xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (roots.rem == 0)
        return available;
    const xcb_window_t root = roots.data->root;
    const QSize rootSize(roots.data->width_in_pixels, roots.data->height_in_pixels);
    const xcb_atom_t partial = internAtom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = internAtom(c, "_NET_WM_STRUT");

    const std::vector<xcb_window_t> windows = shownWindowsAndTheirChildren(c, root);
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    for (const xcb_window_t window : windows)
        asked.emplace_back(xcb_get_property(c, 0, window, partial, XCB_ATOM_CARDINAL, 0, 12),
                           xcb_get_property(c, 0, window, whole, XCB_ATOM_CARDINAL, 0, 4));
    // The screen in the server's pixels: Qt keeps a screen's top-left corner and scales its size.
    const double ratio = screen.devicePixelRatio();
    const QRect geometry = screen.geometry();
    QRect area(geometry.topLeft(), (QSizeF(geometry.size()) * ratio).toSize());
    for (const auto& [partialCookie, wholeCookie] : asked) {
        const Reply<xcb_get_property_reply_t> precise(xcb_get_property_reply(c, partialCookie, nullptr));
        const Reply<xcb_get_property_reply_t> plain(xcb_get_property_reply(c, wholeCookie, nullptr));
        // The partial claim, where a dock gives one, says more than the whole one.
        const xcb_get_property_reply_t* claim = precise && precise->format == 32 && precise->value_len >= 12
                                                    ? precise.get()
                                                : plain && plain->format == 32 && plain->value_len >= 4 ? plain.get()
                                                                                                        : nullptr;
        if (!claim)
            continue;
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(claim));
        for (const KeptStrip& strip : keptStrips(values, int(claim->value_len), rootSize))
            area = without(area, strip);
    }
    // A claim on the whole screen is no dock's: nothing would be left to place a window in.
    if (area.isEmpty())
        return available;
    const QRect logical(geometry.topLeft() + (area.topLeft() - geometry.topLeft()) / ratio,
                        (QSizeF(area.size()) / ratio).toSize());
    return logical & available;
}

} // namespace vorlix
