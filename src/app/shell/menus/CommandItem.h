#pragma once
// Menu items that run an AppCommand. Every such item of the tray menu and the menu bar is
// made here, titled and pictured by its command's row; a chosen item hands its command to
// the menus' host on the next turn of the event loop, after the menu has closed.

#include "app/support/AppCommand.h"
#include "core/formats/KeyCombo.h"

#include <QKeyCombination>
#include <QString>

#include <optional>

class QAction;
class QObject;

namespace vorlix {

class MenuHost;

// An item that runs `command`, with its row's title (or `title`, for a command whose items
// are titled by what they carry) and picture. A given global hot key is shown after the
// title ("Cattura area\tCtrl+Maiusc+2"), else the row's menu key: only shown, the keys
// are registered elsewhere. The item belongs to `parent`.
QAction* commandItem(MenuHost& host, const AppCommand& command, const std::optional<KeyCombo>& hotkey, QObject* parent,
                     const QString& title = {});
// The command an item made by `commandItem` carries; nothing for other items.
std::optional<AppCommand> carriedCommand(const QAction& item);

// The key that quits the program, shown in both menus.
inline constexpr QKeyCombination quitKey = Qt::CTRL | Qt::Key_Q;

} // namespace vorlix
