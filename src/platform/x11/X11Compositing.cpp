#include "platform/Compositing.h"
#include "platform/x11/X11Connection.h"

#include <xcb/xcb.h>

#include <bit>

namespace vorlix {

namespace {

int bitsOf(const xcb_visualtype_t& visual)
{
    return std::popcount(visual.red_mask) + std::popcount(visual.green_mask) + std::popcount(visual.blue_mask);
}

bool sameColours(const xcb_visualtype_t& a, const xcb_visualtype_t& b)
{
    return std::popcount(a.red_mask) == std::popcount(b.red_mask) &&
           std::popcount(a.green_mask) == std::popcount(b.green_mask) &&
           std::popcount(a.blue_mask) == std::popcount(b.blue_mask);
}

// Whether `screen` has a TrueColor visual with the root visual's colour channels and 8 bits
// of alpha beside them: the one Qt's xcb platform takes for a window with an alpha channel.
bool offersAlphaVisual(const xcb_screen_t& screen)
{
    const xcb_visualtype_t* root = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem && !root; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen.root_visual)
                root = visuals.data;
    if (!root)
        return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && sameColours(*visuals.data, *root) &&
                depths.data->depth - bitsOf(*visuals.data) == 8)
                return true;
    return false;
}

} // namespace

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

bool windowsHaveAlpha()
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return true;
    // Screen 0, as above: Qt puts every window of a RandR desktop there. The visuals come
    // with the connection's set-up: nothing is asked of the server.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen && offersAlphaVisual(*screen);
}

bool translucentWindowsShow() { return windowsHaveAlpha() && isCompositingManagerRunning(); }

} // namespace vorlix
