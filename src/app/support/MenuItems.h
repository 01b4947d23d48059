#pragma once
// How the program's menu items show their picture and their key, in every menu: the
// pictures at 16 logical pixels, the keys the Linux way after a tab ("Ctrl+Maiusc+S"),
// which menus show at the item's right.

#include "app/support/Picture.h"

#include <QIcon>
#include <QKeySequence>
#include <QString>

class QAction;

namespace vorlix {

inline constexpr int menuPictureSide = 16;

// The picture of a menu item.
QIcon menuIcon(Picture picture);

// Makes `item` a checkable item, checked or not. Styles draw a tick only beside items
// without a picture and show a checked item's picture as it is, at most in a faint
// frame: while the item is checked, a picture it has gives way to a tick (Picture::checkmark).
void setMenuItemChecked(QAction& item, bool checked);

// A key as the menus and tool tips show it: "Ctrl+Alt+Super+Maiusc+key"; empty for none.
QString menuKeyText(const QKeySequence& key);

// "title\tkey": a menu item's text with the key shown at its right; the title alone
// without a key.
QString titleWithKey(const QString& title, const QKeySequence& key);

} // namespace vorlix
