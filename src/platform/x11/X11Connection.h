#pragma once
// What the X11 implementations share: Qt's own connection to the X server, replies that
// free themselves, atoms by name, and messages to the window manager.

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace vorlix {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// A reply (or error) that xcb allocated, freed with it.
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The atom of `name`, XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t internAtom(xcb_connection_t* c, std::string_view name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The root window of `window`'s screen; XCB_WINDOW_NONE when the window is gone.
inline xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A message to the window manager about `window`, sent to `root` as EWMH asks.
inline void sendToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                                const std::array<std::uint32_t, 5>& data = {})
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data.data(), sizeof(std::uint32_t) * data.size());
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// The connection of Qt's xcb platform; nullptr on any other platform or before the
// application exists.
inline xcb_connection_t* qtX11Connection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

// Whether the server behind `c` is XWayland, which has an extension of that name.
inline bool isXWaylandServer(xcb_connection_t* c)
{
    if (!c)
        return false;
    constexpr std::string_view name = "XWAYLAND";
    const Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, std::uint16_t(name.size()), name.data()), nullptr));
    return reply && reply->present;
}

} // namespace vorlix
