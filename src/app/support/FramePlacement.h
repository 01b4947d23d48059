#pragma once
// Keeps a top-level window's frame where it was placed, once the window manager has framed
// it. Window managers differ on what a place asked for is: icewm puts the window there, its
// title bar above; i3 puts a floating window's frame there, and then, when the window asks
// for no decorations, takes away the title bar and border it had allowed for, leaving the
// window that much lower and to the right. Once the window shows, its frame is moved by
// what it is off, a few times at most while the window manager still moves it.

#include <QPoint>

class QWidget;

namespace vorlix {

// Once `window` first shows, puts its frame's top-left corner at `frame` (logical pixels of
// the desktop). Call it once for a window, moved there already and not yet shown.
void keepFramePlaced(QWidget& window, QPoint frame);

} // namespace vorlix
