#pragma once
// The program's pictures of itself. The status-bar (tray) icon: the resource
// ":/MenuBarIconTemplate" when the build carries one, else a drawing of four corner marks
// around a pen stroke; either way an 18 × 18 template, a shape that takes the colour it is
// shown in. The application icon: the drawing of src/app/org.vorlix.Vorlix.svg, the same
// marks in white on a blue tile with rounded corners, in full colour.

#include <QColor>
#include <QIcon>
#include <QString>

#include <array>

namespace vorlix::Icons {

inline constexpr int menuBarIconSize = 18;

// The sizes, in pixels, at which the application icon is drawn: those panels, task bars,
// window lists and window-switchers ask for.
inline constexpr std::array applicationIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The template as a mask icon, which menus and buttons tint.
QIcon menuBarIcon();
// The template in `ink`, the text colour a tray tells its icons.
QIcon menuBarIcon(const QColor& ink);

// The application icon at each of applicationIconSizes: what every window of the program
// carries (_NET_WM_ICON on X11), what About shows, and the tray icon where the tray does
// not tell its colour, since its own ground shows on a dark panel as on a light one.
QIcon applicationIcon();

// What the icon shows, for the accessible name and tool tip of whatever shows it: the
// application's name. It is not the QIcon's name, because a named icon reaches the
// desktop's status-notifier host as a theme icon name instead of as pixels.
QString menuBarIconDescription();

} // namespace vorlix::Icons
