#include "platform/Compositing.h"
#include "platform/x11/X11Connection.h"

#include <xcb/xcb.h>

namespace vorlix {

bool isCompositingManagerRunning()
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return true;
    // The default screen's manager: every monitor of a RandR desktop belongs to screen 0.
    const xcb_atom_t atom = internAtom(connection, "_NET_WM_CM_S0");
    if (atom == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr));
    const bool running = owner && owner->owner != XCB_NONE;
    return running;
}

} // namespace vorlix
