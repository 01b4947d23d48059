#include "platform/x11/X11ScreenSource.h"
#include "core/imaging/LargePageImage.h"
#include "core/imaging/PackedPixels.h"
#include "platform/x11/X11Connection.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>

namespace vorlix {

namespace {

// Windows this narrow or low, in logical pixels, or this nearly transparent, are not offered
// for picking.
constexpr int largestUnpickableSide = 40;
constexpr double largestUnpickableOpacity = 0.05;

// A screen with the rectangle of the root window it shows, in device pixels.
struct Monitor {
    ScreenInfo info;
    QRect pixels;
};

struct Atoms {
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
    xcb_atom_t wmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t gtkFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t wmStateHidden = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t windowOpacity = XCB_ATOM_NONE;
    xcb_atom_t gtkApplicationId = XCB_ATOM_NONE;
    xcb_atom_t kdeDesktopFile = XCB_ATOM_NONE;
    // The kinds of window a user picks; docks, desktops, menus and tooltips are not.
    std::array<xcb_atom_t, 3> pickableTypes{};
};

// A shown child of the root (a managed window's frame, an unmanaged window) with its
// rectangle on the root in device pixels, its border included, and the visual of its pixels.
struct RootChild {
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect rect;
    xcb_visualid_t visual = 0;
};

// An X11 session shows the program every window and pixel and passes it every key.
QString whyX11Lacks(ScreenCapability capability)
{
    switch (capability) {
    case ScreenCapability::windowCapture:
    case ScreenCapability::scrolling:
    case ScreenCapability::liveGrabs:
    case ScreenCapability::globalHotkeys:
        break;
    }
    return {};
}

// Left, right, top and bottom, as _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS give them.
struct Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

Atoms internAtoms(xcb_connection_t* connection)
{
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
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return {atoms[0],  atoms[1],  atoms[2],  atoms[3],  atoms[4],
            atoms[5],  atoms[6],  atoms[7],  atoms[8],  atoms[9],
            atoms[10], atoms[11], atoms[12], atoms[13], {atoms[14], atoms[15], atoms[16]}};
}

// A visual the server offers, with the depth it is offered at.
struct OfferedVisual {
    const xcb_visualtype_t* type = nullptr;
    std::uint8_t depth = 0;
};

std::optional<OfferedVisual> offeredVisual(const xcb_setup_t* setup, xcb_visualid_t visual)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem > 0; xcb_depth_next(&depths))
            for (auto types = xcb_depth_visuals_iterator(depths.data); types.rem > 0; xcb_visualtype_next(&types))
                if (types.data->visual_id == visual)
                    return OfferedVisual{types.data, depths.data->depth};
    return std::nullopt;
}

// How the server packs the pixels of a drawable of `visual`: the visual's masks, with alpha
// in the bits of its depth that no colour takes (X Render's depth-32 visuals), and the pixmap
// format of its depth, in the server's byte order. Nullopt for a visual that is not TrueColor.
std::optional<PackedLayout> packedLayoutOf(const xcb_setup_t* setup, xcb_visualid_t visual)
{
    const std::optional<OfferedVisual> offered = offeredVisual(setup, visual);
    if (!offered || offered->type->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return std::nullopt;
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    const xcb_format_t* end = formats + xcb_setup_pixmap_formats_length(setup);
    const xcb_format_t* format =
        std::find_if(formats, end, [&](const xcb_format_t& candidate) { return candidate.depth == offered->depth; });
    if (format == end)
        return std::nullopt;
    const xcb_visualtype_t& type = *offered->type;
    const std::uint32_t depthBits = offered->depth >= 32 ? 0xffffffffu : (1u << offered->depth) - 1;
    return PackedLayout{.bitsPerPixel = format->bits_per_pixel,
                        .rowPadBits = format->scanline_pad,
                        .byteOrder = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST
                                         ? PackedLayout::ByteOrder::leastSignificantFirst
                                         : PackedLayout::ByteOrder::mostSignificantFirst,
                        .red = type.red_mask,
                        .green = type.green_mask,
                        .blue = type.blue_mask,
                        .alpha = depthBits & ~(type.red_mask | type.green_mask | type.blue_mask)};
}

// A grab comes in strips of about this many bytes, a few asked for ahead of the one being
// read: the pixels then pass through small buffers that stay in the heap from strip to
// strip, on both sides of the connection, however large the picture.
constexpr std::size_t stripBytes = std::size_t(256) << 10;
constexpr std::size_t stripsAhead = 4;

// Fills `picture` (of `reader`'s format) with the pixels of `drawable` in `pixels`, packed as
// `reader` reads them, through GetImage a strip at a time; false when the server refuses one.
// The pixels keep the picture's format's promise as they are read: X leaves the spare bits
// of a pixel undefined (0 on Xvfb and on many servers), where RGB32 holds 0xFF, and a client
// may put colour above alpha into a depth-32 window.
bool readInStrips(xcb_connection_t* connection, xcb_drawable_t drawable, const QRect& pixels,
                  const PackedPixelReader& reader, QImage& picture)
{
    uchar* const bits = picture.bits();
    const std::size_t stride = std::size_t(picture.bytesPerLine());
    const std::size_t rowBytes = packedRowBytes(reader.layout(), pixels.width());
    const int stripRows = int(std::clamp<std::size_t>(stripBytes / rowBytes, 1, std::size_t(pixels.height())));
    struct Strip {
        int firstRow;
        int rows;
        xcb_get_image_cookie_t cookie;
    };
    std::deque<Strip> asked;
    int nextRow = 0;
    const auto askNext = [&] {
        const int rows = std::min(stripRows, pixels.height() - nextRow);
        asked.push_back({nextRow, rows,
                         xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(pixels.x()),
                                       std::int16_t(pixels.y() + nextRow), std::uint16_t(pixels.width()),
                                       std::uint16_t(rows), ~0u)});
        nextRow += rows;
    };
    while (nextRow < pixels.height() && asked.size() < stripsAhead)
        askNext();
    bool whole = true;
    while (!asked.empty()) {
        const Strip strip = asked.front();
        asked.pop_front();
        if (!whole) {
            xcb_discard_reply(connection, strip.cookie.sequence);
            continue;
        }
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection, strip.cookie, nullptr));
        if (nextRow < pixels.height())
            askNext();
        if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < rowBytes * std::size_t(strip.rows)) {
            whole = false;
            continue;
        }
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        for (int y = 0; y < strip.rows; ++y)
            reader.readRow(bits + std::size_t(strip.firstRow + y) * stride, data + std::size_t(y) * rowBytes,
                           std::size_t(pixels.width()));
    }
    return whole;
}

class X11ScreenSource final : public ScreenSource {
public:
    X11ScreenSource(xcb_connection_t* connection, const xcb_screen_t* screen,
                    std::chrono::milliseconds keepUnusedPicturesFor)
        : m_connection(connection),
          m_root(screen->root),
          m_rootVisual(screen->root_visual),
          m_rootSize(screen->width_in_pixels, screen->height_in_pixels),
          m_atoms(internAtoms(connection)),
          m_keepUnusedPicturesFor(keepUnusedPicturesFor)
    {
        // Checked a few times within the time unused memory is kept.
        m_sweep.setInterval(std::max(m_keepUnusedPicturesFor / 4, std::chrono::milliseconds(50)));
        QObject::connect(&m_sweep, &QTimer::timeout, [this] {
            if (!m_pictures.releaseUnusedFor(m_keepUnusedPicturesFor))
                m_sweep.stop();
        });
        m_hasComposite = hasExtension(&xcb_composite_id);
        m_hasRandr = hasExtension(&xcb_randr_id);
        if (m_hasComposite) {
            Reply<xcb_composite_query_version_reply_t> version(
                xcb_composite_query_version_reply(connection, xcb_composite_query_version(connection, 0, 2), nullptr));
            m_hasComposite = version && (version->major_version > 0 || version->minor_version >= 2);
        }
    }

    ScreenCapabilities capabilities() const override { return capabilitiesFrom(&whyX11Lacks); }

    std::vector<ScreenInfo> screens() const override
    {
        std::vector<ScreenInfo> screens;
        for (const Monitor& monitor : monitors())
            screens.push_back(monitor.info);
        return screens;
    }

    std::vector<WindowInfo> windowsFrontToBack(const std::set<std::uint32_t>& excluded, OwnWindows own) const override;
    std::optional<WindowInfo> activeWindow() const override;
    ScreenGrab grab(const ScreenInfo& screen, const QRectF& points) override;
    WindowGrab grabWindow(std::uint32_t window) override;
    std::optional<QImage> grabBeneath(const ScreenInfo& screen, const QRectF& points,
                                      const std::set<std::uint32_t>& leftOut) override;
    void activateWindow(std::uint32_t window) override;
    void repaint(const ScreenInfo& screen, const QRectF& points) override;

private:
    bool hasExtension(xcb_extension_t* extension) const
    {
        const xcb_query_extension_reply_t* data = xcb_get_extension_data(m_connection, extension);
        return data && data->present;
    }

    std::vector<Monitor> monitors() const;
    Reply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                                             std::uint32_t longs = 1024) const
    {
        return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom, type, 0, longs), nullptr));
    }
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type) const;
    std::optional<Extents> extents(xcb_window_t window, xcb_atom_t atom) const;
    // A text property of UTF8_STRING type; empty when the window has none.
    QString utf8Text(xcb_window_t window, xcb_atom_t atom) const;
    QString title(xcb_window_t window) const;
    // The class half of WM_CLASS; empty when the window has none.
    QString className(xcb_window_t window) const;
    // Both fall back on the window's class, read once by the caller.
    static QString ownerName(const QString& windowClass, std::optional<std::int64_t> pid);
    QString applicationID(xcb_window_t window, const QString& windowClass) const;
    // _NET_WM_WINDOW_OPACITY from 0 to 1; nullopt when the window sets none.
    std::optional<double> opacity(xcb_window_t window) const;
    // The window's rectangle on the root, in device pixels; nullopt when it is gone.
    std::optional<QRect> rootGeometry(xcb_window_t window) const;
    // The child of the root that holds `window` (its window-manager frame, or itself).
    std::optional<xcb_window_t> topLevel(xcb_window_t window) const;
    // The same for each of `windows`, asked for together.
    std::vector<std::optional<xcb_window_t>> topLevels(std::vector<xcb_window_t> windows) const;
    // The root's shown children, bottom to top: what the screen shows, the front one last.
    std::vector<RootChild> shownChildren() const;
    // `window`, held by the root child `top`, as the list gives it; `children` (as
    // shownChildren gives them) tell what lies over it.
    std::optional<WindowInfo> describe(xcb_window_t window, const std::vector<Monitor>& monitors,
                                       std::optional<xcb_window_t> top, const std::vector<RootChild>& children) const;
    // The windows the window manager lists, front to back as it tells; where it lists none,
    // the root's children.
    std::vector<xcb_window_t> listedFrontToBack() const;
    // The root's device pixels under `points` of `screen`, within the screen; nothing when
    // the screen is not shown.
    std::optional<QRect> rootPixels(const ScreenInfo& screen, const QRectF& points) const;
    // The reader of pixels of `visual`, made once; nullptr for a visual whose pixels it
    // cannot read.
    const PackedPixelReader* readerOf(xcb_visualid_t visual);
    // Pixels of `drawable`, of `visual`, in device pixels; a null image when the server
    // refuses or the visual's pixels cannot be read.
    QImage image(xcb_drawable_t drawable, const QRect& pixels, xcb_visualid_t visual);
    // `part` of a window's own pixels, as a compositing manager keeps them apart from the
    // screen; a null image when there are none (no compositing manager).
    QImage windowPixels(xcb_window_t window, const QRect& part, xcb_visualid_t visual);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_visualid_t m_rootVisual;
    QSize m_rootSize;
    Atoms m_atoms;
    bool m_hasComposite = false;
    bool m_hasRandr = false;
    LargePageImagePool m_pictures;
    std::map<xcb_visualid_t, std::optional<PackedPixelReader>> m_readers;
    std::chrono::milliseconds m_keepUnusedPicturesFor;
    QTimer m_sweep; // runs while the pool keeps memory
};

// The device pixel ratio and logical geometry Qt gives the monitor: the QScreen of the same
// name, else the one at the same place and size.
std::optional<std::pair<QRect, double>> qtScreenOf(const QString& name, const QRect& pixels)
{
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

std::vector<Monitor> X11ScreenSource::monitors() const
{
    std::vector<Monitor> monitors;
    Reply<xcb_randr_get_monitors_reply_t> reply;
    if (m_hasRandr)
        reply.reset(
            xcb_randr_get_monitors_reply(m_connection, xcb_randr_get_monitors(m_connection, m_root, 1), nullptr));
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
        Monitor monitor{.info = {.id = info->nOutput > 0 ? outputs[0] : info->name,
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
    if (monitors.empty()) {
        const QRect pixels(QPoint(0, 0), m_rootSize);
        monitors.push_back(
            {.info = {.id = m_root, .name = QStringLiteral("screen"), .geometry = pixels}, .pixels = pixels});
    }
    return monitors;
}

std::vector<std::uint32_t> X11ScreenSource::cardinals(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type) const
{
    Reply<xcb_get_property_reply_t> reply = property(window, atom, type);
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<Extents> X11ScreenSource::extents(xcb_window_t window, xcb_atom_t atom) const
{
    const std::vector<std::uint32_t> values = cardinals(window, atom, XCB_ATOM_CARDINAL);
    if (values.size() != 4)
        return std::nullopt;
    return Extents{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
}

QString X11ScreenSource::utf8Text(xcb_window_t window, xcb_atom_t atom) const
{
    if (atom == XCB_ATOM_NONE)
        return {};
    Reply<xcb_get_property_reply_t> text = property(window, atom, m_atoms.utf8String);
    if (!text || text->type != m_atoms.utf8String || text->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(text.get())),
                             xcb_get_property_value_length(text.get()));
}

QString X11ScreenSource::title(xcb_window_t window) const
{
    if (QString name = utf8Text(window, m_atoms.wmName); !name.isEmpty())
        return name;
    if (Reply<xcb_get_property_reply_t> name = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        name && name->type == XCB_ATOM_STRING && name->format == 8)
        return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(name.get())),
                                   xcb_get_property_value_length(name.get()));
    return {};
}

QString X11ScreenSource::className(xcb_window_t window) const
{
    // WM_CLASS holds the instance and then the class, each ended by a zero byte.
    if (Reply<xcb_get_property_reply_t> names = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        names && names->type == XCB_ATOM_STRING && names->format == 8) {
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(names.get())),
                               xcb_get_property_value_length(names.get()));
        const QList<QByteArray> parts = value.split('\0');
        if (parts.size() > 1)
            return QString::fromLocal8Bit(parts[1]);
    }
    return {};
}

QString X11ScreenSource::ownerName(const QString& windowClass, std::optional<std::int64_t> pid)
{
    if (!windowClass.isEmpty())
        return windowClass;
    if (!pid)
        return {};
    QFile command(QStringLiteral("/proc/%1/comm").arg(*pid));
    if (!command.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(command.readAll().trimmed());
}

QString X11ScreenSource::applicationID(xcb_window_t window, const QString& windowClass) const
{
    // GTK and Qt name the program by its desktop file where they know it.
    for (const xcb_atom_t atom : {m_atoms.gtkApplicationId, m_atoms.kdeDesktopFile})
        if (QString id = utf8Text(window, atom); !id.isEmpty())
            return id;
    return windowClass;
}

std::optional<double> X11ScreenSource::opacity(xcb_window_t window) const
{
    const std::vector<std::uint32_t> value = cardinals(window, m_atoms.windowOpacity, XCB_ATOM_CARDINAL);
    if (value.empty())
        return std::nullopt;
    return double(value.front()) / double(std::numeric_limits<std::uint32_t>::max());
}

std::optional<QRect> X11ScreenSource::rootGeometry(xcb_window_t window) const
{
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<xcb_window_t> X11ScreenSource::topLevel(xcb_window_t window) const { return topLevels({window}).front(); }

std::vector<std::optional<xcb_window_t>> X11ScreenSource::topLevels(std::vector<xcb_window_t> windows) const
{
    std::vector<std::optional<xcb_window_t>> tops(windows.size());
    // Every window climbs one level a round: a few round trips for the whole list.
    std::vector<std::size_t> climbing(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i)
        climbing[i] = i;
    for (int depth = 0; depth < 64 && !climbing.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(climbing.size());
        for (const std::size_t i : climbing)
            cookies.push_back(xcb_query_tree(m_connection, windows[i]));
        std::vector<std::size_t> still;
        for (std::size_t k = 0; k < climbing.size(); ++k) {
            const std::size_t i = climbing[k];
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, cookies[k], nullptr));
            if (!tree)
                continue;
            if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE) {
                tops[i] = windows[i];
                continue;
            }
            windows[i] = tree->parent;
            still.push_back(i);
        }
        climbing = std::move(still);
    }
    return tops;
}

std::vector<RootChild> X11ScreenSource::shownChildren() const
{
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
    std::vector<RootChild> shown;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, attributeCookies[std::size_t(i)], nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, geometryCookies[std::size_t(i)], nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        const int border = geometry->border_width;
        shown.push_back(
            {.window = children[i],
             .rect = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border),
             .visual = attributes->visual});
    }
    return shown;
}

// Whether a shown root child above `top` lies over `pixels`; true when `top` is not shown,
// as nothing then tells what the screen shows there.
bool coveredAbove(std::optional<xcb_window_t> top, const QRect& pixels, const std::vector<RootChild>& children)
{
    const auto holder = std::find_if(children.begin(), children.end(),
                                     [&](const RootChild& child) { return top && child.window == *top; });
    if (holder == children.end())
        return true;
    return std::any_of(std::next(holder), children.end(),
                       [&](const RootChild& child) { return child.rect.intersects(pixels); });
}

// A rectangle of the root in device pixels as logical global pixels, through the monitor it
// lies on.
const Monitor* monitorOf(const QRect& pixels, const std::vector<Monitor>& monitors)
{
    const Monitor* best = nullptr;
    qint64 bestArea = -1;
    for (const Monitor& monitor : monitors) {
        const QRect common = monitor.pixels.intersected(pixels);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = &monitor;
            bestArea = area;
        }
    }
    return best;
}

QRect logicalRect(const QRect& pixels, const std::vector<Monitor>& monitors)
{
    const Monitor* best = monitorOf(pixels, monitors);
    if (!best || best->info.devicePixelRatio == 1.0)
        return best ? pixels.translated(best->info.geometry.topLeft() - best->pixels.topLeft()) : pixels;
    const double ratio = best->info.devicePixelRatio;
    const QPointF offset = QPointF(pixels.topLeft() - best->pixels.topLeft()) / ratio;
    return QRectF(QPointF(best->info.geometry.topLeft()) + offset, QSizeF(pixels.size()) / ratio).toAlignedRect();
}

std::optional<WindowInfo> X11ScreenSource::describe(xcb_window_t window, const std::vector<Monitor>& monitors,
                                                    std::optional<xcb_window_t> top,
                                                    const std::vector<RootChild>& children) const
{
    std::optional<QRect> frame = rootGeometry(window);
    if (!frame)
        return std::nullopt;
    if (const std::optional<Extents> decoration = extents(window, m_atoms.frameExtents))
        frame = frame->adjusted(-decoration->left, -decoration->top, decoration->right, decoration->bottom);
    if (const std::optional<Extents> shadow = extents(window, m_atoms.gtkFrameExtents))
        frame = frame->adjusted(shadow->left, shadow->top, -shadow->right, -shadow->bottom);
    WindowInfo info;
    info.id = window;
    info.title = title(window);
    info.frame = logicalRect(*frame, monitors);
    info.obscured = coveredAbove(top, *frame, children);
    if (const std::vector<std::uint32_t> pid = cardinals(window, m_atoms.wmPid, XCB_ATOM_CARDINAL); !pid.empty())
        info.pid = pid.front();
    const QString windowClass = className(window);
    info.ownerName = ownerName(windowClass, info.pid);
    info.applicationID = applicationID(window, windowClass);
    info.ours = info.pid == std::int64_t(getpid());
    return info;
}

std::vector<xcb_window_t> X11ScreenSource::listedFrontToBack() const
{
    // Both lists asked for at once: the stacking one where the window manager keeps it.
    std::vector<xcb_get_property_cookie_t> cookies;
    for (const xcb_atom_t list : {m_atoms.clientListStacking, m_atoms.clientList})
        if (list != XCB_ATOM_NONE)
            cookies.push_back(xcb_get_property(m_connection, 0, m_root, list, XCB_ATOM_WINDOW, 0, 1024));
    std::vector<xcb_window_t> windows;
    for (const xcb_get_property_cookie_t cookie : cookies) {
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
    std::reverse(windows.begin(), windows.end());
    return windows;
}

// The places in `tops` (the root children that hold some windows), front to back as the
// screen shows them: the root's `children` come bottom to top, and that order is the
// server's own, where a window manager's stacking list may keep the order the windows came
// in (fluxbox) or lag behind a raise. Windows in one holder keep their order; those whose
// holder is not shown come last.
std::vector<std::size_t> stackedFrontToBack(const std::vector<std::optional<xcb_window_t>>& tops,
                                            const std::vector<RootChild>& children)
{
    std::unordered_map<xcb_window_t, std::size_t> heights; // 1 for the bottom one
    for (std::size_t i = 0; i < children.size(); ++i)
        heights[children[i].window] = i + 1;
    const auto height = [&](std::size_t i) {
        const auto found = tops[i] ? heights.find(*tops[i]) : heights.end();
        return found == heights.end() ? std::size_t(0) : found->second;
    };
    std::vector<std::size_t> order(tops.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return height(a) > height(b); });
    return order;
}

std::vector<WindowInfo> X11ScreenSource::windowsFrontToBack(const std::set<std::uint32_t>& excluded,
                                                            OwnWindows own) const
{
    const std::vector<xcb_window_t> listed = listedFrontToBack();
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(listed.size());
    for (xcb_window_t window : listed)
        cookies.push_back(xcb_get_window_attributes(m_connection, window));
    const std::vector<Monitor> shown = monitors();
    std::vector<xcb_window_t> kept;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, cookies[i], nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || attributes->override_redirect ||
            excluded.contains(listed[i]))
            continue;
        const std::vector<std::uint32_t> states = cardinals(listed[i], m_atoms.wmState, XCB_ATOM_ATOM);
        if (std::find(states.begin(), states.end(), m_atoms.wmStateHidden) != states.end())
            continue;
        const std::vector<std::uint32_t> types = cardinals(listed[i], m_atoms.windowType, XCB_ATOM_ATOM);
        if (!types.empty() && std::none_of(types.begin(), types.end(), [&](std::uint32_t type) {
                return std::find(m_atoms.pickableTypes.begin(), m_atoms.pickableTypes.end(), type) !=
                       m_atoms.pickableTypes.end();
            }))
            continue;
        if (const std::optional<double> alpha = opacity(listed[i]); alpha && *alpha <= largestUnpickableOpacity)
            continue;
        kept.push_back(listed[i]);
    }
    const std::vector<std::optional<xcb_window_t>> tops = topLevels(kept);
    const std::vector<RootChild> children = shownChildren();
    std::vector<WindowInfo> windows;
    for (const std::size_t i : stackedFrontToBack(tops, children)) {
        std::optional<WindowInfo> info = describe(kept[i], shown, tops[i], children);
        if (!info || (info->ours && own == OwnWindows::leftOut) || info->frame.width() <= largestUnpickableSide ||
            info->frame.height() <= largestUnpickableSide)
            continue;
        windows.push_back(std::move(*info));
    }
    return windows;
}

std::optional<WindowInfo> X11ScreenSource::activeWindow() const
{
    const std::vector<std::uint32_t> active = cardinals(m_root, m_atoms.activeWindow, XCB_ATOM_WINDOW);
    if (active.empty() || active.front() == XCB_WINDOW_NONE)
        return std::nullopt;
    return describe(active.front(), monitors(), topLevel(active.front()), shownChildren());
}

void X11ScreenSource::repaint(const ScreenInfo& screen, const QRectF& points)
{
    const std::optional<QRect> pixels = rootPixels(screen, points);
    if (!pixels || pixels->isEmpty())
        return;
    // The root's exposure, as the server reports it when part of the screen must be drawn
    // again, sent only to the clients that draw the root: the compositing manager, which
    // paints the part again. Nothing is drawn meanwhile, as the root is not cleared.
    xcb_expose_event_t exposed{};
    exposed.response_type = XCB_EXPOSE;
    exposed.window = m_root;
    exposed.x = std::uint16_t(pixels->x());
    exposed.y = std::uint16_t(pixels->y());
    exposed.width = std::uint16_t(pixels->width());
    exposed.height = std::uint16_t(pixels->height());
    std::array<char, 32> event{}; // every event sent is 32 bytes long
    std::memcpy(event.data(), &exposed, sizeof exposed);
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_EXPOSURE, event.data());
    xcb_flush(m_connection);
}

void X11ScreenSource::activateWindow(std::uint32_t window)
{
    // The request a pager sends (source indication 2): window managers honour it even where
    // they keep applications from stealing the focus.
    sendToWindowManager(m_connection, m_root, window, m_atoms.activeWindow,
                        {2, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0});
    xcb_flush(m_connection);
}

ScreenGrab X11ScreenSource::grab(const ScreenInfo& screen, const QRectF& points)
{
    const std::optional<QRect> pixels = rootPixels(screen, points);
    if (!pixels)
        return ScreenGrabError::displayNotFound();
    if (pixels->isEmpty())
        return ScreenGrabError::grabFailed();
    QImage picture = image(m_root, *pixels, m_rootVisual);
    if (picture.isNull())
        return ScreenGrabError::grabFailed();
    picture.setDevicePixelRatio(screen.devicePixelRatio);
    return picture;
}

WindowGrab X11ScreenSource::grabWindow(std::uint32_t window)
{
    constexpr WindowGrabError gone{WindowGrabError::Kind::gone};
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return gone;
    const std::optional<xcb_window_t> frame = topLevel(window);
    const std::optional<QRect> frameRect = frame ? rootGeometry(*frame) : std::nullopt;
    const std::optional<QRect> clientRect = rootGeometry(window);
    if (!frameRect || !clientRect)
        return gone;
    // The window's own pixels without client-side shadows, relative to the frame.
    QRect wanted(QPoint(0, 0), frameRect->size());
    if (const std::optional<Extents> shadow = extents(window, m_atoms.gtkFrameExtents))
        wanted = clientRect->translated(-frameRect->topLeft())
                     .adjusted(shadow->left, shadow->top, -shadow->right, -shadow->bottom)
                     .intersected(wanted);
    if (wanted.isEmpty())
        return gone;

    // The frame's pixels are of its own visual, which may differ from the screen's (a frame
    // with alpha for a window with alpha).
    Reply<xcb_get_window_attributes_reply_t> frameAttributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, *frame), nullptr));
    if (!frameAttributes)
        return gone;
    // Only a compositing manager keeps the window's pixels; without one the screen holds
    // whatever lies over the window, or lay there a moment ago.
    QImage picture = m_hasComposite ? windowPixels(*frame, wanted, frameAttributes->visual) : QImage();
    if (picture.isNull())
        return WindowGrabError{WindowGrabError::Kind::notKept};
    const std::vector<Monitor> shown = monitors();
    const Monitor* best = monitorOf(*frameRect, shown);
    picture.setDevicePixelRatio(best ? best->info.devicePixelRatio : 1.0);
    return picture;
}

std::optional<QImage> X11ScreenSource::grabBeneath(const ScreenInfo& screen, const QRectF& points,
                                                   const std::set<std::uint32_t>& leftOut)
{
    if (!m_hasComposite)
        return std::nullopt;
    const std::optional<QRect> found = rootPixels(screen, points);
    if (!found || found->isEmpty())
        return std::nullopt;
    const QRect pixels = *found;
    // The root's children come bottom to top: the front one over the pixels is the one. A
    // window's pixmap holds its border too, from the border's outer corner.
    const std::vector<RootChild> children = shownChildren();
    const auto holder = std::find_if(children.rbegin(), children.rend(), [&](const RootChild& child) {
        return !leftOut.contains(child.window) && child.rect.intersects(pixels);
    });
    if (holder == children.rend() || !holder->rect.contains(pixels))
        return std::nullopt;
    QImage picture = windowPixels(holder->window, pixels.translated(-holder->rect.topLeft()), holder->visual);
    if (picture.isNull())
        return std::nullopt;
    if (picture.hasAlphaChannel()) {
        // A see-through window shows the screen behind it, which its own pixels do not hold.
        for (int y = 0; y < picture.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            if (std::any_of(row, row + picture.width(), [](QRgb pixel) { return qAlpha(pixel) != 255; }))
                return std::nullopt;
        }
        // Every alpha byte is 0xFF, as RGB32 holds it.
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    }
    picture.setDevicePixelRatio(screen.devicePixelRatio);
    return picture;
}

std::optional<QRect> X11ScreenSource::rootPixels(const ScreenInfo& screen, const QRectF& points) const
{
    const std::vector<Monitor> shown = monitors();
    const auto monitor = std::find_if(shown.begin(), shown.end(), [&](const Monitor& m) { return m.info == screen; });
    if (monitor == shown.end())
        return std::nullopt;
    return pixelRect(points, screen.devicePixelRatio)
        .translated(monitor->pixels.topLeft())
        .intersected(monitor->pixels);
}

QImage X11ScreenSource::windowPixels(xcb_window_t window, const QRect& part, xcb_visualid_t visual)
{
    // Only a redirected window (under a compositing manager) has a pixmap to name.
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    Reply<xcb_generic_error_t> error(
        xcb_request_check(m_connection, xcb_composite_name_window_pixmap_checked(m_connection, window, pixmap)));
    if (error)
        return {};
    QImage picture = image(pixmap, part, visual);
    xcb_free_pixmap(m_connection, pixmap);
    return picture;
}

const PackedPixelReader* X11ScreenSource::readerOf(xcb_visualid_t visual)
{
    auto found = m_readers.find(visual);
    if (found == m_readers.end()) {
        const std::optional<PackedLayout> layout = packedLayoutOf(xcb_get_setup(m_connection), visual);
        found = m_readers.emplace(visual, layout ? PackedPixelReader::of(*layout) : std::nullopt).first;
    }
    return found->second ? &*found->second : nullptr;
}

QImage X11ScreenSource::image(xcb_drawable_t drawable, const QRect& pixels, xcb_visualid_t visual)
{
    const PackedPixelReader* reader = readerOf(visual);
    if (!reader)
        return {};
    // Plain GetImage rather than shared memory: memory shared with the server is new to
    // both sides whenever it is made, at a page fault on each side for every 4 KB (a 5K
    // screen's 59 MB cost 29,000, 0.2 to 0.5 s on a virtual machine), and kept, it is held
    // by the server too. The picture's own memory takes large pages and is kept a while
    // for the next grab.
    QImage picture = m_pictures.image(pixels.size(), reader->format());
    if (picture.isNull())
        return {};
    if (!m_sweep.isActive())
        m_sweep.start();
    return readInStrips(m_connection, drawable, pixels, *reader, picture) ? picture : QImage();
}

} // namespace

std::unique_ptr<ScreenSource> makeX11ScreenSource(std::chrono::milliseconds keepUnusedPicturesFor)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return nullptr;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (screens.rem == 0)
        return nullptr;
    return std::make_unique<X11ScreenSource>(connection, screens.data, keepUnusedPicturesFor);
}

} // namespace vorlix
