#pragma once
// A window of another X client on the test's desktop, filled by the server with one colour,
// so that its pixels are known without a client painting them, or showing a picture put
// there as its bytes stand. It carries _NET_WM_PID only when given one.

#include "support/EventLoopWaits.h"
#include "support/desktop/Desktop.h"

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

namespace vorlix::test {

class ForeignClient {
public:
    ForeignClient() : m_connection(xcb_connect(processDesktop().displayName().toUtf8().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~ForeignClient() { xcb_disconnect(m_connection); }
    ForeignClient(const ForeignClient&) = delete;
    ForeignClient& operator=(const ForeignClient&) = delete;

    // Maps a window of `rect` (root coordinates) painted `color`, and waits until it is shown
    // (and, with a window manager, framed).
    xcb_window_t show(const QRect& rect, QColor color, const QString& title, std::optional<std::uint32_t> pid = {},
                      bool framed = false)
    {
        const xcb_window_t window = map(rect, XCB_CW_BACK_PIXEL, color.rgb() & 0xffffff, title, pid);
        sync();
        waitUntil([&] { return viewable(window) && (!framed || parent(window) != m_root); });
        processEventsFor(std::chrono::milliseconds(150)); // the manager places it, the compositor paints it
        return window;
    }

    // Maps a managed window whose background is `picture`, which the server paints whenever
    // the window shows, as it does any background: from the client's pixels, whose pad
    // byte it writes 0. Waits until it is framed and shown.
    xcb_window_t showPicture(QPoint topLeft, const QImage& picture, const QString& title,
                             std::optional<std::uint32_t> pid = {})
    {
        const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
        const xcb_pixmap_t background = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, 24, background, m_root, std::uint16_t(pixels.width()),
                          std::uint16_t(pixels.height()));
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, background, 0, nullptr);
        // Strips small enough for any server's largest request.
        const int stripRows = std::max(1, 60000 / pixels.width());
        for (int top = 0; top < pixels.height(); top += stripRows) {
            const int rows = std::min(stripRows, pixels.height() - top);
            QImage strip = pixels.copy(0, top, pixels.width(), rows);
            for (int y = 0; y < rows; ++y) {
                auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
                for (int x = 0; x < strip.width(); ++x)
                    row[x] &= 0xffffffu;
            }
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, background, gc, std::uint16_t(strip.width()),
                          std::uint16_t(rows), 0, std::int16_t(top), 0, 24, std::uint32_t(strip.sizeInBytes()),
                          strip.constBits());
        }
        xcb_free_gc(m_connection, gc);
        const xcb_window_t window = map(QRect(topLeft, pixels.size()), XCB_CW_BACK_PIXMAP, background, title, pid);
        xcb_free_pixmap(m_connection, background);
        sync();
        waitUntil([&] { return viewable(window) && parent(window) != m_root; });
        processEventsFor(std::chrono::milliseconds(150)); // placed, decorated and shown
        return window;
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
        const std::uint32_t foreground = color.rgb() & 0xffffff;
        xcb_create_gc(m_connection, gc, window, XCB_GC_FOREGROUND, &foreground);
        const xcb_rectangle_t all{0, 0, std::uint16_t(rect.width()), std::uint16_t(rect.height())};
        xcb_poly_fill_rectangle(m_connection, window, gc, 1, &all);
        xcb_free_gc(m_connection, gc);
        sync();
        processEventsFor(std::chrono::milliseconds(100)); // a compositing manager shows it
        return window;
    }

    // Maps a window of `rect` (root coordinates) that shows `picture` (RGB32 or
    // ARGB32_Premultiplied, of the rect's size) as its bytes stand, put there by this client.
    // At depth 24 the server is given each pixel's fourth byte as the picture holds it; at
    // depth 32 the window has the server's visual with alpha, and a colour above its alpha
    // stays there. Framed by the window manager unless `unmanaged`. Waits until it shows the
    // picture.
    xcb_window_t showPicture(const QRect& rect, const QImage& picture, std::uint8_t depth, bool unmanaged = false)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const xcb_visualid_t visual = depth == 32 ? visualOfDepth(32) : xcb_visualid_t(XCB_COPY_FROM_PARENT);
        xcb_colormap_t colormap = XCB_COPY_FROM_PARENT;
        if (depth == 32) {
            colormap = xcb_generate_id(m_connection);
            xcb_create_colormap(m_connection, XCB_COLORMAP_ALLOC_NONE, colormap, m_root, visual);
        }
        // In the order of their bits: background, border, override-redirect, events, colormap.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, unmanaged ? 1u : 0u, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                                        colormap};
        xcb_create_window(
            m_connection, depth, window, m_root, std::int16_t(rect.x()), std::int16_t(rect.y()),
            std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
            XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
            values);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 7,
                            "picture");
        const std::uint32_t hints[18] = {1u << 0 | 1u << 2, 0, 0, 0, 0};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_map_window(m_connection, window);
        sync();
        waitUntil([&] { return viewable(window); });
        processEventsFor(std::chrono::milliseconds(150)); // placed and decorated
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, window, 0, nullptr);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, std::uint16_t(picture.width()),
                      std::uint16_t(picture.height()), 0, 0, 0, depth, std::uint32_t(picture.sizeInBytes()),
                      picture.constBits());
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
        const std::uint32_t values[] = {color.rgb() & 0xffffff, 1};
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
    // `backgroundMask` and `background`, named `title`, that asks the window manager to keep
    // the place given, and maps it.
    xcb_window_t map(const QRect& rect, std::uint32_t backgroundMask, std::uint32_t background, const QString& title,
                     std::optional<std::uint32_t> pid)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {background, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, std::int16_t(rect.x()),
                          std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, backgroundMask | XCB_CW_EVENT_MASK,
                          values);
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

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // A visual of `depth` the server offers; 0 when it offers none.
    xcb_visualid_t visualOfDepth(std::uint8_t depth)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
            if (depths.data->depth == depth && xcb_depth_visuals_length(depths.data) > 0)
                return xcb_depth_visuals(depths.data)->visual_id;
        return 0;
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
    xcb_window_t m_root;
};

} // namespace vorlix::test
