#pragma once
// The status-bar (tray) icon: the resource ":/MenuBarIconTemplate" when the build
// carries one, else a drawing of four corner marks around a pen stroke. Either way an
// 18 × 18 template: a shape that takes the colour it is shown in.

#include <QColor>
#include <QIcon>
#include <QString>

namespace vorlix::Icons {

inline constexpr int menuBarIconSize = 18;

// The template as a mask icon, which menus and buttons tint.
QIcon menuBarIcon();
// The template in `ink` (a tray's text colour). `outlined` rings it thinly in the
// opposite lightness, for a tray that does not tell its colour: it then shows on a dark
// panel and on a light one.
QIcon menuBarIcon(const QColor& ink, bool outlined);

// What the icon shows, for the accessible name and tool tip of whatever shows it: the
// application's name. It is not the QIcon's name, because a named icon reaches the
// desktop's status-notifier host as a theme icon name instead of as pixels.
QString menuBarIconDescription();

} // namespace vorlix::Icons
