#pragma once
// The part of a screen the desktop leaves to windows: what its docks (panels, bars, trays)
// do not keep for themselves along its edges. Qt's available geometry is the window
// manager's work area where it tells one (X11: _NET_WORKAREA); i3 tells none, and Qt then
// gives the whole screen, its bar included. So the docks' own claims count too (X11:
// _NET_WM_STRUT_PARTIAL, or _NET_WM_STRUT, of every window shown, also those the window
// manager lists nowhere, as i3 does its bar). Sessions other than X11 answer Qt's
// available geometry.

#include <QRect>

class QScreen;

namespace vorlix {

// `screen`'s work area, in the logical pixels of QScreen::geometry(); asks the display
// server, so call it when a window is about to be placed, not for every frame.
QRect workArea(const QScreen& screen);

// The height a Wayland compositor (also through XWayland) keeps of a screen without telling
// a program of it: its bars along the edges and the title bar and borders it draws around a
// window, as much as they usually take. A window the compositor must show whole, which it
// places itself, is that much shorter than the work area; elsewhere nothing is kept untold.
int untoldReservedHeight();

} // namespace vorlix
