/*
 * Describes the monitors and windows of an X11 session for capture. Monitors come from RandR and
 * are matched to Qt's screens for their logical geometry and device pixel ratio. Windows come as a
 * front-to-back list of pickable windows with titles, owners and logical frames. Atoms are
 * interned once at construction into m_atoms, which every property read relies on.
 * windowsFrontToBack takes the window manager's client list or the root's children, filters it by
 * attributes and hints, reorders it by the server's own stacking of root children, and builds each
 * survivor through describe. Most methods send all their requests before reading any reply, so a
 * whole list costs a few round trips rather than one per window.
 */
#include "platform/x11/X11Windows.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/randr.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace vorlix {

namespace {

// Windows this narrow or low, in logical pixels, or this nearly transparent, are not offered
// for picking.
constexpr int largestUnpickableSide = 40;
// Both limits are inclusive: a frame 40 logical pixels wide is dropped and one 41 wide is kept. An
// opacity of 0.05 of the full cardinal range or less is dropped.
constexpr double largestUnpickableOpacity = 0.05;

// The device pixel ratio and logical geometry Qt gives the monitor: the QScreen of the same
// name, else the one at the same place and size.
std::optional<std::pair<QRect, double>> qtScreenOf(const QString& name, const QRect& pixels)
{
    // A match by name wins over a match by place. The fallback compares Qt's logical top-left with
    // RandR's device-pixel top-left, and the logical size, through pixelLength at the screen's
    // ratio, with the device size.
    const QList<QScreen*> qtScreens = QGuiApplication::screens();
    for (QScreen* screen : qtScreens)
        if (screen->name() == name)
            return std::pair{screen->geometry(), screen->devicePixelRatio()};
    for (QScreen* screen : qtScreens) {
        const double ratio = screen->devicePixelRatio();
        const QRect geometry = screen->geometry();
        if (geometry.topLeft() == pixels.topLeft() && pixelLength(geometry.width(), ratio) == pixels.width() &&
            pixelLength(geometry.height(), ratio) == pixels.height())
            return std::pair{geometry, ratio};
    }
    return std::nullopt;
}

// Whether a shown root child above `top` lies over `pixels`; true when `top` is not shown,
// as nothing then tells what the screen shows there.
bool coveredAbove(std::optional<xcb_window_t> top, const QRect& pixels, const std::vector<X11RootChild>& children)
{
    // The lambda is false for every child when `top` is empty, so an unknown holder reaches the
    // end and counts as covered. Children after the holder are higher, so any of them meeting
    // `pixels` covers it.
    const auto holder = std::find_if(children.begin(), children.end(),
                                     [&](const X11RootChild& child) { return top && child.window == *top; });
    if (holder == children.end())
        return true;
    return std::any_of(std::next(holder), children.end(),
                       [&](const X11RootChild& child) { return child.rect.intersects(pixels); });
}

// A rectangle of the root in device pixels as logical global pixels, through the monitor it
// lies on.
QRect logicalRect(const QRect& pixels, const std::vector<X11Monitor>& monitors)
{
    // monitorOf returns a monitor whenever the list is not empty, so untranslated pixels come back
    // only for an empty list. At ratio 1 the rectangle only moves by the gap between the logical
    // and device origins.
    const X11Monitor* best = X11Windows::monitorOf(pixels, monitors);
    if (!best || best->info.devicePixelRatio == 1.0)
        return best ? pixels.translated(best->info.geometry.topLeft() - best->pixels.topLeft()) : pixels;
    const double ratio = best->info.devicePixelRatio;
    // Example: monitor device origin (3840,0), logical origin (1920,0), ratio 2. A rectangle at
    // (4040,100) of 800x600 has offset (100,50) and becomes (2020,50) of 400x300. toAlignedRect
    // rounds outward.
    const QPointF offset = QPointF(pixels.topLeft() - best->pixels.topLeft()) / ratio;
    return QRectF(QPointF(best->info.geometry.topLeft()) + offset, QSizeF(pixels.size()) / ratio).toAlignedRect();
}

// The places in `tops` (the root children that hold some windows), front to back as the
// screen shows them: the root's `children` come bottom to top, and that order is the
// server's own, where a window manager's stacking list may keep the order the windows came
// in (fluxbox) or lag behind a raise. Windows in one holder keep their order; those whose
// holder is not shown come last.
std::vector<std::size_t> stackedFrontToBack(const std::vector<std::optional<xcb_window_t>>& tops,
                                            const std::vector<X11RootChild>& children)
{
    // Heights start at 1 so that 0 can mean a holder not among the shown children, which then
    // sorts last.
    std::unordered_map<xcb_window_t, std::size_t> heights; // 1 for the bottom one
    for (std::size_t i = 0; i < children.size(); ++i)
        heights[children[i].window] = i + 1;
    const auto height = [&](std::size_t i) {
        const auto found = tops[i] ? heights.find(*tops[i]) : heights.end();
        return found == heights.end() ? std::size_t(0) : found->second;
    };
    std::vector<std::size_t> order(tops.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Example: children A, B, C get heights 1, 2, 3. Tops B, C, none, B have heights 2, 3, 0, 2,
    // so the order is 1, 0, 3, 2. The stable sort keeps the two B windows in their listed order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return height(a) > height(b); });
    return order;
}

} // namespace

X11Windows::X11Windows(xcb_connection_t* connection, const xcb_screen_t* screen)
    : m_connection(connection),
      m_root(screen->root),
      m_rootSize(screen->width_in_pixels, screen->height_in_pixels),
      m_atoms(internAtoms(connection))
{
    // Uses xcb's cached extension data, so the check costs at most one query and runs once;
    // monitors() only asks RandR when it is present.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    m_hasRandr = randr && randr->present;
}

X11Windows::Atoms X11Windows::internAtoms(xcb_connection_t* connection)
{
    // The order of these names must match the order of the fields filled in the return statement
    // below. The last three become pickableTypes.
    const std::array names{"_NET_CLIENT_LIST_STACKING",
                           "_NET_CLIENT_LIST",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_WM_PID",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_FRAME_EXTENTS",
                           "_GTK_FRAME_EXTENTS",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_OPACITY",
                           "_GTK_APPLICATION_ID",
                           "_KDE_NET_WM_DESKTOP_FILE",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_UTILITY"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    // All intern requests are sent before any reply is read: one round trip for all seventeen.
    // only_if_exists is 0, so each name gets an atom.
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        // A failed reply leaves XCB_ATOM_NONE, which utf8Text and listedFrontToBack treat as
        // absent.
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return {atoms[0],  atoms[1],  atoms[2],  atoms[3],  atoms[4],
            atoms[5],  atoms[6],  atoms[7],  atoms[8],  atoms[9],
            atoms[10], atoms[11], atoms[12], atoms[13], {atoms[14], atoms[15], atoms[16]}};
}

std::vector<X11Monitor> X11Windows::monitors() const
{
    std::vector<X11Monitor> monitors;
    Reply<xcb_randr_get_monitors_reply_t> reply;
    // get_active 1 asks only for monitors that are in use. Without RandR the list stays empty and
    // falls through to the whole-root monitor.
    if (m_hasRandr)
        reply.reset(
            xcb_randr_get_monitors_reply(m_connection, xcb_randr_get_monitors(m_connection, m_root, 1), nullptr));
    // The info pointers point into `reply`, which lives until the function returns. Name requests
    // for every monitor go out before any name reply is read.
    std::vector<std::pair<xcb_randr_monitor_info_t*, xcb_get_atom_name_cookie_t>> found;
    if (reply)
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
             xcb_randr_monitor_info_next(&it))
            found.emplace_back(it.data, xcb_get_atom_name(m_connection, it.data->name));
    for (const auto& [info, nameCookie] : found) {
        Reply<xcb_get_atom_name_reply_t> nameReply(xcb_get_atom_name_reply(m_connection, nameCookie, nullptr));
        const QString name = nameReply ? QString::fromUtf8(xcb_get_atom_name_name(nameReply.get()),
                                                           xcb_get_atom_name_name_length(nameReply.get()))
                                       : QString();
        const QRect pixels(info->x, info->y, info->width, info->height);
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(info);
        // The id is the monitor's first output, or its name atom when it has no output. The
        // geometry starts as device pixels at ratio 1 until Qt's screen is found.
        X11Monitor monitor{.info = {.id = info->nOutput > 0 ? outputs[0] : info->name,
                                    .name = name,
                                    .geometry = pixels,
                                    .devicePixelRatio = 1.0},
                           .pixels = pixels};
        if (const auto qt = qtScreenOf(name, pixels)) {
            monitor.info.geometry = qt->first;
            monitor.info.devicePixelRatio = qt->second;
        }
        // Qt shows the primary monitor first; keep RandR's primary flag as the order too.
        if (info->primary)
            monitors.insert(monitors.begin(), monitor);
        else
            monitors.push_back(monitor);
    }
    // The fallback covers the whole root, so rootPixels and monitorOf always have a monitor to
    // work with.
    if (monitors.empty()) {
        const QRect pixels(QPoint(0, 0), m_rootSize);
        monitors.push_back(
            {.info = {.id = m_root, .name = QStringLiteral("screen"), .geometry = pixels}, .pixels = pixels});
    }
    return monitors;
}

std::vector<std::uint32_t> X11Windows::cardinals(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type) const
{
    Reply<xcb_get_property_reply_t> reply = property(window, atom, type);
    // A format or type other than the one asked for gives an empty list, so callers treat a wrong
    // property as a missing one. The value length is in bytes, 4 for each value.
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<X11Extents> X11Windows::extents(xcb_window_t window, xcb_atom_t atom) const
{
    const std::vector<std::uint32_t> values = cardinals(window, atom, XCB_ATOM_CARDINAL);
    // Anything but exactly four values (left, right, top, bottom in the property) counts as no
    // extents.
    if (values.size() != 4)
        return std::nullopt;
    return X11Extents{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
}

QString X11Windows::utf8Text(xcb_window_t window, xcb_atom_t atom) const
{
    // An atom that failed to intern is never sent to the server.
    if (atom == XCB_ATOM_NONE)
        return {};
    Reply<xcb_get_property_reply_t> text = property(window, atom, m_atoms.utf8String);
    if (!text || text->type != m_atoms.utf8String || text->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(text.get())),
                             xcb_get_property_value_length(text.get()));
}

QString X11Windows::title(xcb_window_t window) const
{
    // An empty _NET_WM_NAME falls through to the older WM_NAME, which is read as Latin-1.
    if (QString name = utf8Text(window, m_atoms.wmName); !name.isEmpty())
        return name;
    if (Reply<xcb_get_property_reply_t> name = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        name && name->type == XCB_ATOM_STRING && name->format == 8)
        return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(name.get())),
                                   xcb_get_property_value_length(name.get()));
    return {};
}

QString X11Windows::className(xcb_window_t window) const
{
    // WM_CLASS holds the instance and then the class, each ended by a zero byte.
    if (Reply<xcb_get_property_reply_t> names = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        names && names->type == XCB_ATOM_STRING && names->format == 8) {
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(names.get())),
                               xcb_get_property_value_length(names.get()));
        // Example: "xterm\0XTerm\0" splits into "xterm", "XTerm", "", and gives "XTerm". A value
        // without a zero byte gives one part and so an empty class.
        const QList<QByteArray> parts = value.split('\0');
        if (parts.size() > 1)
            return QString::fromLocal8Bit(parts[1]);
    }
    return {};
}

QString X11Windows::ownerName(const QString& windowClass, std::optional<std::int64_t> pid)
{
    if (!windowClass.isEmpty())
        return windowClass;
    if (!pid)
        return {};
    // Used only when there is no class: the process name from /proc/<pid>/comm on this machine,
    // trimmed of its trailing newline. An unreadable file gives an empty name.
    QFile command(QStringLiteral("/proc/%1/comm").arg(*pid));
    if (!command.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(command.readAll().trimmed());
}

QString X11Windows::applicationID(xcb_window_t window, const QString& windowClass) const
{
    // GTK and Qt name the program by its desktop file where they know it.
    for (const xcb_atom_t atom : {m_atoms.gtkApplicationId, m_atoms.kdeDesktopFile})
        if (QString id = utf8Text(window, atom); !id.isEmpty())
            return id;
    return windowClass;
}

std::optional<double> X11Windows::opacity(xcb_window_t window) const
{
    const std::vector<std::uint32_t> value = cardinals(window, m_atoms.windowOpacity, XCB_ATOM_CARDINAL);
    if (value.empty())
        return std::nullopt;
    // The full cardinal range maps to 1.0, so 0x80000000 gives about 0.5. A missing property gives
    // nothing, and windowsFrontToBack then does not filter by opacity.
    return double(value.front()) / double(std::numeric_limits<std::uint32_t>::max());
}

std::optional<QRect> X11Windows::rootGeometry(xcb_window_t window) const
{
    // Both requests go out before either reply is read. The origin is the inside of the border,
    // and width and height exclude it, unlike the rectangles of shownChildren.
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

Reply<xcb_get_property_reply_t> X11Windows::property(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                                                     std::uint32_t longs) const
{
    // Reads from offset 0 without deleting the property; `longs` counts 32-bit units, not bytes.
    return Reply<xcb_get_property_reply_t>(
        xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, atom, type, 0, longs), nullptr));
}

std::optional<X11Extents> X11Windows::clientShadow(xcb_window_t window) const
{
    // _GTK_FRAME_EXTENTS is the shadow margin a client draws around its own window, inside its X
    // geometry.
    return extents(window, m_atoms.gtkFrameExtents);
}

// topLevels returns one entry for each window given, so front() always exists here.
std::optional<xcb_window_t> X11Windows::topLevel(xcb_window_t window) const { return topLevels({window}).front(); }

std::vector<std::optional<xcb_window_t>> X11Windows::topLevels(std::vector<xcb_window_t> windows) const
{
    std::vector<std::optional<xcb_window_t>> tops(windows.size());
    // Every window climbs one level a round: a few round trips for the whole list.
    std::vector<std::size_t> climbing(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i)
        climbing[i] = i;
    // Example: a client inside a window manager frame. In round 1 its parent is the frame, not the
    // root, so it climbs. In round 2 the frame's parent is the root, so its top is the frame.
    for (int depth = 0; depth < 64 && !climbing.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(climbing.size());
        for (const std::size_t i : climbing)
            cookies.push_back(xcb_query_tree(m_connection, windows[i]));
        std::vector<std::size_t> still;
        for (std::size_t k = 0; k < climbing.size(); ++k) {
            const std::size_t i = climbing[k];
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, cookies[k], nullptr));
            // A window whose query fails, because it is gone, drops out and keeps no top.
            if (!tree)
                continue;
            if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE) {
                tops[i] = windows[i];
                continue;
            }
            windows[i] = tree->parent;
            still.push_back(i);
        }
        // Windows still climbing after 64 rounds also keep no top.
        climbing = std::move(still);
    }
    return tops;
}

std::vector<X11RootChild> X11Windows::shownChildren() const
{
    // The children keep the server's bottom-to-top order, which stackedFrontToBack and
    // coveredAbove depend on.
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    for (int i = 0; i < count; ++i) {
        attributeCookies.push_back(xcb_get_window_attributes(m_connection, children[i]));
        geometryCookies.push_back(xcb_get_geometry(m_connection, children[i]));
    }
    std::vector<X11RootChild> shown;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, attributeCookies[std::size_t(i)], nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, geometryCookies[std::size_t(i)], nullptr));
        // Unmapped or unviewable windows and InputOnly windows, which draw nothing, are skipped.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        // As root children, x and y are the border's outer corner, so the rectangle spans the
        // border on both sides.
        const int border = geometry->border_width;
        shown.push_back(
            {.window = children[i],
             .rect = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border),
             .visual = attributes->visual});
    }
    return shown;
}

const X11Monitor* X11Windows::monitorOf(const QRect& pixels, const std::vector<X11Monitor>& monitors)
{
    const X11Monitor* best = nullptr;
    // Starting below zero means the first monitor is taken even without any overlap, so the result
    // is nullptr only for an empty list. Ties keep the earlier monitor, and the primary monitor is
    // first.
    qint64 bestArea = -1;
    for (const X11Monitor& monitor : monitors) {
        const QRect common = monitor.pixels.intersected(pixels);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = &monitor;
            bestArea = area;
        }
    }
    return best;
}

std::optional<WindowInfo> X11Windows::describe(xcb_window_t window, const std::vector<X11Monitor>& monitors,
                                               std::optional<xcb_window_t> top,
                                               const std::vector<X11RootChild>& children) const
{
    std::optional<QRect> frame = rootGeometry(window);
    if (!frame)
        return std::nullopt;
    // _NET_FRAME_EXTENTS grows the client area by the manager's decorations, and
    // _GTK_FRAME_EXTENTS then shrinks it by the client's shadow. Example: client (100,100) of
    // 800x600 with extents 2, 2, 30, 2 becomes (98,70) of 804x632.
    if (const std::optional<X11Extents> decoration = extents(window, m_atoms.frameExtents))
        frame = frame->adjusted(-decoration->left, -decoration->top, decoration->right, decoration->bottom);
    if (const std::optional<X11Extents> shadow = extents(window, m_atoms.gtkFrameExtents))
        frame = frame->adjusted(shadow->left, shadow->top, -shadow->right, -shadow->bottom);
    WindowInfo info;
    info.id = window;
    info.title = title(window);
    info.frame = logicalRect(*frame, monitors);
    // Coverage is judged in device pixels against root children, before the frame is turned into
    // logical pixels.
    info.obscured = coveredAbove(top, *frame, children);
    if (const std::vector<std::uint32_t> pid = cardinals(window, m_atoms.wmPid, XCB_ATOM_CARDINAL); !pid.empty())
        info.pid = pid.front();
    const QString windowClass = className(window);
    info.ownerName = ownerName(windowClass, info.pid);
    info.applicationID = applicationID(window, windowClass);
    // A window without _NET_WM_PID has no pid and so never counts as ours.
    info.ours = info.pid == std::int64_t(getpid());
    return info;
}

std::vector<xcb_window_t> X11Windows::listedFrontToBack() const
{
    // Both lists asked for at once: the stacking one where the window manager keeps it.
    std::vector<xcb_get_property_cookie_t> cookies;
    // Both lists are requested at once. The stacking list is asked first, so it wins when it is
    // valid and not empty.
    for (const xcb_atom_t list : {m_atoms.clientListStacking, m_atoms.clientList})
        if (list != XCB_ATOM_NONE)
            cookies.push_back(xcb_get_property(m_connection, 0, m_root, list, XCB_ATOM_WINDOW, 0, 1024));
    std::vector<xcb_window_t> windows;
    for (const xcb_get_property_cookie_t cookie : cookies) {
        // The second reply is read even when it is not used, so its cookie is consumed. Each list
        // gives at most 1024 windows.
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
        if (windows.empty() && reply && reply->format == 32 && reply->type == XCB_ATOM_WINDOW) {
            const auto* listed = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
            windows.assign(listed, listed + xcb_get_property_value_length(reply.get()) / 4);
        }
    }
    if (windows.empty()) {
        // No window manager keeps a list: the root's children, bottom to top.
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    // Both EWMH lists and the root's children run bottom first; reversing them makes the result
    // front first.
    std::reverse(windows.begin(), windows.end());
    return windows;
}

std::vector<WindowInfo> X11Windows::windowsFrontToBack(const std::set<std::uint32_t>& excluded, OwnWindows own) const
{
    const std::vector<xcb_window_t> listed = listedFrontToBack();
    // Attribute requests for every listed window go out before any reply is read.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(listed.size());
    for (xcb_window_t window : listed)
        cookies.push_back(xcb_get_window_attributes(m_connection, window));
    const std::vector<X11Monitor> shown = monitors();
    std::vector<xcb_window_t> kept;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, cookies[i], nullptr));
        // Override-redirect windows such as menus and tooltips, and windows the caller excludes,
        // are dropped with the unviewable ones.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || attributes->override_redirect ||
            excluded.contains(listed[i]))
            continue;
        const std::vector<std::uint32_t> states = cardinals(listed[i], m_atoms.wmState, XCB_ATOM_ATOM);
        if (std::find(states.begin(), states.end(), m_atoms.wmStateHidden) != states.end())
            continue;
        const std::vector<std::uint32_t> types = cardinals(listed[i], m_atoms.windowType, XCB_ATOM_ATOM);
        // A window with no type set is kept. One with types is kept only if some type is normal,
        // dialog or utility.
        if (!types.empty() && std::none_of(types.begin(), types.end(), [&](std::uint32_t type) {
                return std::find(m_atoms.pickableTypes.begin(), m_atoms.pickableTypes.end(), type) !=
                       m_atoms.pickableTypes.end();
            }))
            continue;
        if (const std::optional<double> alpha = opacity(listed[i]); alpha && *alpha <= largestUnpickableOpacity)
            continue;
        kept.push_back(listed[i]);
    }
    // The list's order is not trusted: it is replaced by the stacking of each window's root child.
    const std::vector<std::optional<xcb_window_t>> tops = topLevels(kept);
    const std::vector<X11RootChild> children = shownChildren();
    std::vector<WindowInfo> windows;
    for (const std::size_t i : stackedFrontToBack(tops, children)) {
        std::optional<WindowInfo> info = describe(kept[i], shown, tops[i], children);
        // The size limit applies to the logical frame after decorations and shadows are accounted
        // for.
        if (!info || (info->ours && own == OwnWindows::leftOut) || info->frame.width() <= largestUnpickableSide ||
            info->frame.height() <= largestUnpickableSide)
            continue;
        windows.push_back(std::move(*info));
    }
    return windows;
}

std::optional<WindowInfo> X11Windows::activeWindow() const
{
    // The active window is read as a WINDOW property. None or a missing property gives nothing.
    // Unlike the listed windows, it passes through none of the pickability filters.
    const std::vector<std::uint32_t> active = cardinals(m_root, m_atoms.activeWindow, XCB_ATOM_WINDOW);
    if (active.empty() || active.front() == XCB_WINDOW_NONE)
        return std::nullopt;
    return describe(active.front(), monitors(), topLevel(active.front()), shownChildren());
}

void X11Windows::activateWindow(std::uint32_t window) const
{
    // The request a pager sends (source indication 2): window managers honour it even where
    // they keep applications from stealing the focus.
    sendToWindowManager(m_connection, m_root, window, m_atoms.activeWindow,
                        {2, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0});
    xcb_flush(m_connection);
}

std::optional<QRect> X11Windows::rootPixels(const ScreenInfo& screen, const QRectF& points) const
{
    const std::vector<X11Monitor> shown = monitors();
    // The screen is matched to a monitor by comparing whole ScreenInfo values. A screen that has
    // since changed or gone gives nothing, which grab reports as a display not found.
    const auto monitor =
        std::find_if(shown.begin(), shown.end(), [&](const X11Monitor& m) { return m.info == screen; });
    if (monitor == shown.end())
        return std::nullopt;
    // The points become device pixels through pixelRect, are moved to the monitor's device origin
    // and are clipped to it. If pixelRect gives (20,20) of 200x100 on a monitor at (1920,0), the
    // result is (1940,20) of 200x100.
    return pixelRect(points, screen.devicePixelRatio)
        .translated(monitor->pixels.topLeft())
        .intersected(monitor->pixels);
}

} // namespace vorlix
