#pragma once
// Keeps a top-level window's frame where it was placed, once the window manager has framed
// it. Window managers differ on what a place asked for is: icewm puts the window there, its
// title bar above; i3 puts a floating window's frame there, and then, when the window asks
// for no decorations, takes away the title bar and border it had allowed for, leaving the
// window that much lower and to the right. Once the window shows, its frame is moved by
// what it is off, a few times at most while the window manager still moves it.

#include <QPoint>
#include <QRect>

#include <functional>

class QObject;
class QWidget;

namespace vorlix {

// Where `window`'s frame lies, in logical pixels of the desktop: as the display server has
// it, where it tells; else as Qt believes it.
QRect shownFramePlace(const QWidget& window);

// A window manager may still change a frame after showing it without the window hearing of
// it (i3 adds a floating window's title bar): `look` is called a few times while it settles,
// while `window` shows and `context` lives.
void lookAgainWhileFrameSettles(QObject& context, const QWidget& window, const std::function<void()>& look);

// Once `window` first shows, puts its frame's top-left corner at `frame` (logical pixels of
// the desktop). Call it once for a window, moved there already and not yet shown.
void keepFramePlaced(QWidget& window, QPoint frame);

} // namespace vorlix
