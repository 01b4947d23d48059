#pragma once
// A window of another X client on the test's desktop, filled by the server with one colour,
// so that its pixels are known without a client painting them, or showing a picture put
// there as its bytes stand. It carries _NET_WM_PID only when given one. Colours and pictures
// are packed for the window's visual as support/desktop/ServerPixels.h packs them, at any
// depth of screen.

#include "support/EventLoopWaits.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/ServerPixels.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlix::test {

// `picture` as RGB32 whose fourth bytes are 0, as many clients put them: X leaves that byte
// of a depth-24 pixel undefined.
inline QImage pictureWithout0xFF(QImage picture)
{
    picture.convertTo(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        std::transform(row, row + picture.width(), row, [](quint32 pixel) { return pixel & 0x00ffffff; });
    }
    return picture;
}

class ForeignClient {
public:
    ForeignClient()
        : m_connection(xcb_connect(processDesktop().displayName().toUtf8().constData(), nullptr)),
          m_rootVisual(rootVisual(m_connection))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~ForeignClient() { xcb_disconnect(m_connection); }
    ForeignClient(const ForeignClient&) = delete;
    ForeignClient& operator=(const ForeignClient&) = delete;

    // The screen's visual and depth, of which windows are made unless asked otherwise.
    const ServerVisual& screenVisual() const { return m_rootVisual; }
    int rootDepth() const { return m_rootVisual.depth; }

    // Maps a window of `rect` (root coordinates) painted `color`, and waits until it is shown
    // (and, with a window manager, framed).
    xcb_window_t show(const QRect& rect, QColor color, const QString& title, std::optional<std::uint32_t> pid = {},
                      bool framed = false)
    {
        const xcb_window_t window = map(rect, XCB_CW_BACK_PIXEL, packedColour(color.rgb(), m_rootVisual), title, pid);
        sync();
        waitUntil([&] { return viewable(window) && (!framed || parent(window) != m_root); });
        processEventsFor(std::chrono::milliseconds(150)); // the manager places it, the compositor paints it
        return window;
    }

    // How a picture's window stands with the window manager.
    enum class Managed {
        no,     // override-redirect: exactly at its place, without a frame
        yes,    // the manager's, shown once viewable
        framed, // the manager's, shown once framed
    };

    // Maps a window of `rect` (root coordinates) whose background is `picture` (RGB32 or
    // ARGB32_Premultiplied, of the rect's size) as its bytes stand: the server paints it
    // whenever the window shows, as it does any background. The window is of `depth` (the
    // screen's, or 32 for the server's visual with alpha): each pixel is packed for it, the
    // bits it leaves spare (a depth-24 pixel's fourth byte) given as the picture's fourth byte
    // holds them, and a colour above its alpha stays there. Waits until it shows the picture.
    xcb_window_t showPicture(const QRect& rect, const QImage& picture, std::uint8_t depth, Managed managed,
                             const QString& title = QStringLiteral("picture"), std::optional<std::uint32_t> pid = {})
    {
        return showRows(rect, packedRows(picture, visualOfDepth(depth)), depth, managed, title, pid);
    }

    // The same for a window of the screen's depth whose background holds `pixels`, the
    // rect's width a row, as packed values of the screen's visual put as they stand.
    xcb_window_t showPixels(const QRect& rect, const std::vector<std::uint32_t>& pixels, Managed managed,
                            const QString& title = QStringLiteral("pixels"))
    {
        return showRows(rect, packedRows(pixels, rect.width(), m_rootVisual), std::uint8_t(rootDepth()), managed, title,
                        {});
    }

    // Maps a managed window without a background of its own, which this client paints
    // `color` once and never again, as a program slow to repaint does: what lies over it and
    // leaves stays on the screen there until the window is covered by something else. Waits
    // until it is framed and painted.
    xcb_window_t showPaintedOnce(const QRect& rect, QColor color, const QString& title,
                                 std::optional<std::uint32_t> pid = {})
    {
        const xcb_window_t window = map(rect, XCB_CW_BACK_PIXMAP, XCB_BACK_PIXMAP_NONE, title, pid);
        sync();
        waitUntil([&] { return viewable(window) && parent(window) != m_root; });
        processEventsFor(std::chrono::milliseconds(150)); // placed and decorated
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        const std::uint32_t foreground = packedColour(color.rgb(), m_rootVisual);
        xcb_create_gc(m_connection, gc, window, XCB_GC_FOREGROUND, &foreground);
        const xcb_rectangle_t all{0, 0, std::uint16_t(rect.width()), std::uint16_t(rect.height())};
        xcb_poly_fill_rectangle(m_connection, window, gc, 1, &all);
        xcb_free_gc(m_connection, gc);
        sync();
        processEventsFor(std::chrono::milliseconds(100)); // a compositing manager shows it
        return window;
    }

    void setCardinals(xcb_window_t window, const char* atomName, std::initializer_list<std::uint32_t> values)
    {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(atomName)), atomName), nullptr);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32,
                            std::uint32_t(values.size()), values.begin());
        std::free(atom);
        sync();
    }

    // Sets WM_CLASS to the instance and class names given.
    void setClass(xcb_window_t window, const QByteArray& instance, const QByteArray& className)
    {
        const QByteArray value = instance + '\0' + className + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(value.size()), value.constData());
        sync();
    }

    // Sets a text property of UTF8_STRING type, such as _GTK_APPLICATION_ID.
    void setText(xcb_window_t window, const char* atomName, const QByteArray& text)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(atomName), atom("UTF8_STRING"), 8,
                            std::uint32_t(text.size()), text.constData());
        sync();
    }

    // Sets _NET_WM_WINDOW_TYPE, e.g. to "_NET_WM_WINDOW_TYPE_DOCK".
    void setWindowType(xcb_window_t window, const char* typeName)
    {
        const xcb_atom_t type = atom(typeName);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &type);
        sync();
    }

    // Maps a window the window manager leaves alone (override-redirect), exactly at `rect`
    // in device pixels and painted `color`, and waits until it is shown.
    xcb_window_t showUnmanaged(const QRect& rect, QColor color)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {packedColour(color.rgb(), m_rootVisual), 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, std::int16_t(rect.x()),
                          std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, window);
        sync();
        waitUntil([&] { return viewable(window); });
        processEventsFor(std::chrono::milliseconds(100)); // a compositing manager paints it
        return window;
    }

    // Where the window shows on the screen, inside whatever frame the window manager gave it.
    QRect rootRect(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* size =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        const QRect rect = size && origin ? QRect(origin->dst_x, origin->dst_y, size->width, size->height) : QRect();
        std::free(size);
        std::free(origin);
        return rect;
    }

    // Where the window's frame shows on the screen: the top-level window that holds it.
    QRect frameRect(xcb_window_t window)
    {
        while (parent(window) != m_root && parent(window) != XCB_WINDOW_NONE)
            window = parent(window);
        return rootRect(window);
    }

    void hide(xcb_window_t window)
    {
        xcb_unmap_window(m_connection, window);
        sync();
        processEventsFor(std::chrono::milliseconds(100));
    }

    // Whether this client can take the pointer and the keyboard now, that is, no other
    // client holds them; gives them back at once.
    bool canGrabInput()
    {
        xcb_grab_pointer_reply_t* pointer = xcb_grab_pointer_reply(
            m_connection,
            xcb_grab_pointer(m_connection, 0, m_root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        xcb_grab_keyboard_reply_t* keyboard = xcb_grab_keyboard_reply(
            m_connection,
            xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool grabbed = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS && keyboard &&
                             keyboard->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(pointer);
        std::free(keyboard);
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        sync();
        return grabbed;
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        sync();
    }

private:
    // Creates a window of `rect` (root coordinates) with its background given by
    // `backgroundMask` and `background`, of the root's depth or of another (32: the server's
    // visual with alpha), named `title`, that asks the window manager to keep the place given
    // (or is left alone by it, `unmanaged`), and maps it.
    xcb_window_t map(const QRect& rect, std::uint32_t backgroundMask, std::uint32_t background, const QString& title,
                     std::optional<std::uint32_t> pid, std::uint8_t depth = XCB_COPY_FROM_PARENT,
                     bool unmanaged = false)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window_value_list_t values{};
        values.background_pixmap = background;
        values.background_pixel = background;
        values.override_redirect = unmanaged;
        std::uint32_t mask = backgroundMask | XCB_CW_OVERRIDE_REDIRECT;
        xcb_visualid_t visual = XCB_COPY_FROM_PARENT;
        if (depth != XCB_COPY_FROM_PARENT && depth != rootDepth()) {
            // A depth of its own takes a colormap and a border of its own.
            visual = visualOfDepth(depth).id;
            values.colormap = xcb_generate_id(m_connection);
            xcb_create_colormap(m_connection, XCB_COLORMAP_ALLOC_NONE, values.colormap, m_root, visual);
            values.border_pixel = 0;
            mask |= XCB_CW_COLORMAP | XCB_CW_BORDER_PIXEL;
        }
        values.event_mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window_aux(m_connection, depth, window, m_root, std::int16_t(rect.x()), std::int16_t(rect.y()),
                              std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask | XCB_CW_EVENT_MASK, &values);
        const QByteArray name = title.toUtf8();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            std::uint32_t(name.size()), name.constData());
        if (pid)
            setCardinals(window, "_NET_WM_PID", {*pid});
        const std::uint32_t hints[18] = {1u << 0 | 1u << 2, 0, 0, 0, 0};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_map_window(m_connection, window);
        return window;
    }

    // Maps a window of `rect` and `depth` whose background is `rows`, pixels packed for its
    // visual as PutImage takes them, and waits until it shows them.
    xcb_window_t showRows(const QRect& rect, const QByteArray& rows, std::uint8_t depth, Managed managed,
                          const QString& title, std::optional<std::uint32_t> pid)
    {
        const auto stride = std::size_t(rows.size() / rect.height());
        const xcb_pixmap_t background = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, depth, background, m_root, std::uint16_t(rect.width()),
                          std::uint16_t(rect.height()));
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, background, 0, nullptr);
        // Strips small enough for any server's largest request.
        const int stripRows = std::max(1, int(60000 / stride));
        for (int top = 0; top < rect.height(); top += stripRows) {
            const int strip = std::min(stripRows, rect.height() - top);
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, background, gc, std::uint16_t(rect.width()),
                          std::uint16_t(strip), 0, std::int16_t(top), 0, depth,
                          std::uint32_t(std::size_t(strip) * stride),
                          reinterpret_cast<const std::uint8_t*>(rows.constData()) + std::size_t(top) * stride);
        }
        xcb_free_gc(m_connection, gc);
        const xcb_window_t window =
            map(rect, XCB_CW_BACK_PIXMAP, background, title, pid, depth, managed == Managed::no);
        xcb_free_pixmap(m_connection, background);
        sync();
        waitUntil([&] { return viewable(window) && (managed != Managed::framed || parent(window) != m_root); });
        processEventsFor(std::chrono::milliseconds(150)); // placed, decorated and shown by a compositing manager
        return window;
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // The root's visual at its depth, else a TrueColor visual of `depth` the server offers.
    ServerVisual visualOfDepth(int depth)
    {
        if (depth == rootDepth())
            return m_rootVisual;
        const std::optional<ServerVisual> visual = serverVisualOfDepth(m_connection, depth);
        if (!visual)
            throw std::runtime_error("the test's X server offers no TrueColor visual of depth " +
                                     std::to_string(depth));
        return *visual;
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }

    xcb_window_t parent(xcb_window_t window)
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        const xcb_window_t result = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(tree);
        return result;
    }

    xcb_connection_t* m_connection;
    ServerVisual m_rootVisual;
    xcb_window_t m_root;
};

} // namespace vorlix::test
