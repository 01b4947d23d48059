#pragma once
// Menu items that run an AppCommand. Every such item of the tray menu and the menu bar is
// made here, titled and pictured by its command's row; a chosen item hands its command to
// the menus' host on the next turn of the event loop, after the menu has closed.

#include "app/support/AppCommand.h"
#include "core/formats/KeyCombo.h"

#include <QKeyCombination>
#include <QKeySequence>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QObject;

namespace vorlix {

class MenuHost;

// An item that runs `command`, with its row's title (or `title`, for a command whose items
// are titled by what they carry) and picture. A given global hot key is shown after the
// title ("Cattura area\tCtrl+Maiusc+2") where the session hears hot keys, else the row's
// menu key: shown, and answered by a menu only while it is open (`answerShownKeys`); the
// keys are registered elsewhere. An item whose command needs what the session does not
// allow (its row's `needs`) is disabled, the session's reason in its tool tip; a menu shows
// it with setToolTipsVisible. The item belongs to `parent`.
QAction* commandItem(MenuHost& host, const AppCommand& command, const std::optional<KeyCombo>& hotkey, QObject* parent,
                     const QString& title = {});
// Shows `key` after the item's title ("Esci\tCtrl+Q"), as `commandItem` shows a row's key.
void showKey(QAction& item, const QKeySequence& key);

// While `menu` is open, a key shown beside an enabled item of it or of the menus around and
// under it chooses that item as a click does, and the menus close: a key shown is a key
// that works. Each submenu of a menu that answers its keys is given this call too.
void answerShownKeys(QMenu& menu);

// The command an item made by `commandItem` carries; nothing for other items.
std::optional<AppCommand> carriedCommand(const QAction& item);

// The key that quits the program, shown in both menus.
inline constexpr QKeyCombination quitKey = Qt::CTRL | Qt::Key_Q;

} // namespace vorlix
