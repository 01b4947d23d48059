#include "platform/x11/X11ScreenSource.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Pixels.h"
#include "platform/x11/X11Windows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace vorlix {

namespace {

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

// The session's screens and windows, described by X11Windows, and their pictures, read by
// X11Pixels.
class X11ScreenSource final : public ScreenSource {
public:
    X11ScreenSource(xcb_connection_t* connection, const xcb_screen_t* screen,
                    std::chrono::milliseconds keepUnusedPicturesFor)
        : m_connection(connection),
          m_rootVisual(screen->root_visual),
          m_windows(connection, screen),
          m_pixels(connection, keepUnusedPicturesFor)
    {
    }

    ScreenCapabilities capabilities() const override { return capabilitiesFrom(&whyX11Lacks); }

    std::vector<ScreenInfo> screens() const override
    {
        std::vector<ScreenInfo> screens;
        for (const X11Monitor& monitor : m_windows.monitors())
            screens.push_back(monitor.info);
        return screens;
    }

    std::vector<WindowInfo> windowsFrontToBack(const std::set<std::uint32_t>& excluded, OwnWindows own) const override
    {
        return m_windows.windowsFrontToBack(excluded, own);
    }
    std::optional<WindowInfo> activeWindow() const override { return m_windows.activeWindow(); }
    ScreenGrab grab(const ScreenInfo& screen, const QRectF& points) override;
    WindowGrab grabWindow(std::uint32_t window) override;
    std::optional<QImage> grabBeneath(const ScreenInfo& screen, const QRectF& points,
                                      const std::set<std::uint32_t>& leftOut) override;
    void activateWindow(std::uint32_t window) override { m_windows.activateWindow(window); }
    void repaint(const ScreenInfo& screen, const QRectF& points) override;

private:
    xcb_connection_t* m_connection;
    xcb_visualid_t m_rootVisual;
    X11Windows m_windows;
    X11Pixels m_pixels;
};

void X11ScreenSource::repaint(const ScreenInfo& screen, const QRectF& points)
{
    const std::optional<QRect> pixels = m_windows.rootPixels(screen, points);
    if (!pixels || pixels->isEmpty())
        return;
    // The root's exposure, as the server reports it when part of the screen must be drawn
    // again, sent only to the clients that draw the root: the compositing manager, which
    // paints the part again. Nothing is drawn meanwhile, as the root is not cleared.
    xcb_expose_event_t exposed{};
    exposed.response_type = XCB_EXPOSE;
    exposed.window = m_windows.root();
    exposed.x = std::uint16_t(pixels->x());
    exposed.y = std::uint16_t(pixels->y());
    exposed.width = std::uint16_t(pixels->width());
    exposed.height = std::uint16_t(pixels->height());
    std::array<char, 32> event{}; // every event sent is 32 bytes long
    std::memcpy(event.data(), &exposed, sizeof exposed);
    xcb_send_event(m_connection, 0, m_windows.root(), XCB_EVENT_MASK_EXPOSURE, event.data());
    xcb_flush(m_connection);
}

ScreenGrab X11ScreenSource::grab(const ScreenInfo& screen, const QRectF& points)
{
    const std::optional<QRect> pixels = m_windows.rootPixels(screen, points);
    if (!pixels)
        return ScreenGrabError::displayNotFound();
    if (pixels->isEmpty())
        return ScreenGrabError::grabFailed();
    QImage picture = m_pixels.image(m_windows.root(), *pixels, m_rootVisual);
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
    const std::optional<xcb_window_t> frame = m_windows.topLevel(window);
    const std::optional<QRect> frameRect = frame ? m_windows.rootGeometry(*frame) : std::nullopt;
    const std::optional<QRect> clientRect = m_windows.rootGeometry(window);
    if (!frameRect || !clientRect)
        return gone;
    // The window's own pixels without client-side shadows, relative to the frame.
    QRect wanted(QPoint(0, 0), frameRect->size());
    if (const std::optional<X11Extents> shadow = m_windows.clientShadow(window))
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
    QImage picture =
        m_pixels.readsWindowPixels() ? m_pixels.windowPixels(*frame, wanted, frameAttributes->visual) : QImage();
    if (picture.isNull())
        return WindowGrabError{WindowGrabError::Kind::notKept};
    const std::vector<X11Monitor> shown = m_windows.monitors();
    const X11Monitor* best = X11Windows::monitorOf(*frameRect, shown);
    picture.setDevicePixelRatio(best ? best->info.devicePixelRatio : 1.0);
    return picture;
}

std::optional<QImage> X11ScreenSource::grabBeneath(const ScreenInfo& screen, const QRectF& points,
                                                   const std::set<std::uint32_t>& leftOut)
{
    if (!m_pixels.readsWindowPixels())
        return std::nullopt;
    const std::optional<QRect> found = m_windows.rootPixels(screen, points);
    if (!found || found->isEmpty())
        return std::nullopt;
    const QRect pixels = *found;
    // The root's children come bottom to top: the front one over the pixels is the one. A
    // window's pixmap holds its border too, from the border's outer corner.
    const std::vector<X11RootChild> children = m_windows.shownChildren();
    const auto holder = std::find_if(children.rbegin(), children.rend(), [&](const X11RootChild& child) {
        return !leftOut.contains(child.window) && child.rect.intersects(pixels);
    });
    if (holder == children.rend() || !holder->rect.contains(pixels))
        return std::nullopt;
    QImage picture = m_pixels.windowPixels(holder->window, pixels.translated(-holder->rect.topLeft()), holder->visual);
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
