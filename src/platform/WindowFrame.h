#pragma once
// The frame a window manager puts around a top-level window (its title bar and borders),
// known before the window is first shown, so that the window can be sized and placed
// with its frame in view from the start; and where the frame lies on the screen and among
// the other windows. Sessions other than X11 answer nothing.

#include <QMargins>
#include <QRect>

#include <chrono>
#include <optional>

class QWindow;

namespace vorlix {

// The frame around `window` on each side. X11: the window's _NET_FRAME_EXTENTS; for a window
// not yet mapped, asked of the window manager with _NET_REQUEST_FRAME_EXTENTS and awaited for
// at most `timeout`. Nothing when no window manager runs, it does not offer the request, or
// it does not answer in time; then the frame is known once the window shows.
std::optional<QMargins> windowFrameExtents(QWindow& window, std::chrono::milliseconds timeout);

// Where `window`'s frame lies on the screen as the display server has it, in native pixels:
// the window manager's frame around the window, or the window itself where none frames it.
// Nothing for a window not shown, or without X11.
std::optional<QRect> windowFramePlace(const QWindow& window);

// How high `window`'s frame lies among the windows on the screen, as the display server
// stacks them whatever the window manager says: a higher place lies over a lower one.
// Nothing for a window not shown, or without X11.
std::optional<int> windowStackingPlace(const QWindow& window);

// Puts `window`, one the window manager does not manage (the selection overlay), right below
// `above`'s frame: `above` shows over it, and what lay under it stays there. Does nothing for
// a window not shown, or without X11.
void stackJustBelow(const QWindow& window, const QWindow& above);

} // namespace vorlix
