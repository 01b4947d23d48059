#pragma once
// What the X11 implementations share: Qt's own connection to the X server, replies that
// free themselves, and atoms by name.

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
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

// The connection of Qt's xcb platform; nullptr on any other platform or before the
// application exists.
inline xcb_connection_t* qtX11Connection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

} // namespace vorlix
