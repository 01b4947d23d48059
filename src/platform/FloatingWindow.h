#pragma once
// Window-manager hints for floating windows that the toolkit does not offer: staying on
// every virtual desktop, staying above other windows once the window exists (and no longer),
// and keeping the client area's proportions while the user resizes. All are requests; a
// window manager that ignores them leaves the window as it is. Sessions other than X11
// (Wayland, the offscreen platform) ignore these calls.

#include <QSize>

class QWindow;

namespace vorlix {

// Shows `window` on every virtual desktop (X11: _NET_WM_DESKTOP "all" and
// _NET_WM_STATE_STICKY). Works before the window is shown and while it is shown; call
// it again before showing a window that was hidden, since a window manager drops the
// hints of a withdrawn window.
void showOnAllDesktops(QWindow& window);

// Keeps `window` above other windows, with those that stay above them (X11:
// _NET_WM_STATE_ABOVE). The toolkit's own flag makes it remake a window that exists already,
// under another id; this asks the window manager alone. Works before the window is shown
// and while it is shown.
void keepAboveOthers(QWindow& window);

// Lets a shown `window` fall back among the other windows (X11: _NET_WM_STATE_ABOVE taken
// away), as the window manager keeps it.
void stopKeepingAboveOthers(QWindow& window);

// Whether the window manager keeps the shown `window` above other windows now; false where
// no window manager tells.
bool isKeptAboveOthers(QWindow& window);

// Asks that the client area keep the proportions `ratio` (width : height) when the user
// resizes the window (X11: the aspect fields of WM_NORMAL_HINTS). The toolkit rewrites
// those hints whenever it moves or resizes the window itself, so call it again after that.
void keepAspectRatio(QWindow& window, QSize ratio);

} // namespace vorlix
