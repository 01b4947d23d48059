#pragma once
// What an X11 session shows, described over an xcb connection: its monitors from RandR,
// the windows the window manager lists (the plain window tree when none runs) front to
// back as the server stacks them, each with its frame, title and owner, and the root's
// shown children, whose pixels X11Pixels reads. Rectangles on the root are in device
// pixels; those handed out in a WindowInfo are logical global pixels.

#include "platform/ScreenSource.h"
#include "platform/x11/X11Connection.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace vorlix {

// A screen with the rectangle of the root window it shows, in device pixels.
struct X11Monitor {
    ScreenInfo info;
    QRect pixels;
};

// A shown child of the root (a managed window's frame, an unmanaged window) with its
// rectangle on the root in device pixels, its border included, and the visual of its pixels.
struct X11RootChild {
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect rect;
    xcb_visualid_t visual = 0;
};

// Left, right, top and bottom, as _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS give them.
struct X11Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

class X11Windows {
public:
    X11Windows(xcb_connection_t* connection, const xcb_screen_t* screen);

    xcb_window_t root() const { return m_root; }
    // The monitors, the primary one first; the whole root when RandR tells none.
    std::vector<X11Monitor> monitors() const;
    // The monitor `pixels` of the root lie on most; nullptr when there is none.
    static const X11Monitor* monitorOf(const QRect& pixels, const std::vector<X11Monitor>& monitors);
    // The root's device pixels under `points` of `screen`, within the screen; nothing when
    // the screen is not shown.
    std::optional<QRect> rootPixels(const ScreenInfo& screen, const QRectF& points) const;

    // The windows a person may pick, front to back (ScreenSource::windowsFrontToBack).
    std::vector<WindowInfo> windowsFrontToBack(const std::set<std::uint32_t>& excluded, OwnWindows own) const;
    // The window the window manager says is active.
    std::optional<WindowInfo> activeWindow() const;
    // Asks the window manager to activate `window`.
    void activateWindow(std::uint32_t window) const;

    // The window's rectangle on the root, in device pixels; nullopt when it is gone.
    std::optional<QRect> rootGeometry(xcb_window_t window) const;
    // The child of the root that holds `window` (its window-manager frame, or itself).
    std::optional<xcb_window_t> topLevel(xcb_window_t window) const;
    // The root's shown children, bottom to top: what the screen shows, the front one last.
    std::vector<X11RootChild> shownChildren() const;
    // The shadow a client draws around its window itself (_GTK_FRAME_EXTENTS).
    std::optional<X11Extents> clientShadow(xcb_window_t window) const;

private:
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
    static Atoms internAtoms(xcb_connection_t* connection);

    Reply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                                             std::uint32_t longs = 1024) const;
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type) const;
    std::optional<X11Extents> extents(xcb_window_t window, xcb_atom_t atom) const;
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
    // `topLevel` for each of `windows`, asked for together.
    std::vector<std::optional<xcb_window_t>> topLevels(std::vector<xcb_window_t> windows) const;
    // `window`, held by the root child `top`, as the list gives it; `children` (as
    // shownChildren gives them) tell what lies over it.
    std::optional<WindowInfo> describe(xcb_window_t window, const std::vector<X11Monitor>& monitors,
                                       std::optional<xcb_window_t> top,
                                       const std::vector<X11RootChild>& children) const;
    // The windows the window manager lists, front to back as it tells; where it lists none,
    // the root's children.
    std::vector<xcb_window_t> listedFrontToBack() const;

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    QSize m_rootSize;
    Atoms m_atoms;
    bool m_hasRandr = false;
};

} // namespace vorlix
