#pragma once
// Whether a compositing manager runs, so that a see-through window shows what lies under
// it, and whether the screen lets a window be see-through at all. Without either (a bare X
// server, some light desktops; a screen of depth 15, 16 or 30) a translucent window shows
// black where it is transparent, so whatever must show the screen through a window, such
// as a live selection overlay, needs a frozen picture of the screen instead, and a window
// shaped otherwise than its rectangle (a pill, a disc) is cut to its shape and painted
// opaque within it.

namespace vorlix {

// On X11: the screen's _NET_WM_CM_S<n> selection has an owner. Other sessions (Wayland,
// the offscreen platform) always composite or never show anything live: true there.
bool isCompositingManagerRunning();

// Whether a window may have an alpha channel. On X11 the window takes a visual whose colours
// are laid out as the screen's, with 8 bits of alpha beside them; screens of depth 15, 16
// and 30 offer none (their 32-bit visual, where they have one, holds 8-bit colours), and a
// window asking for one would be made of the screen's own visual, black where it is clear,
// with a warning on the terminal. The same for the whole run; true on other sessions.
bool windowsHaveAlpha();

// Whether a translucent window shows what lies under it: windows may have an alpha
// channel and a compositing manager runs.
bool translucentWindowsShow();

} // namespace vorlix
