#include "app/support/AppCommand.h"

namespace vorlix {

QString CommandRow::menuTitle() const { return QString::fromUtf16(title.data(), qsizetype(title.size())); }

QString hotkeyTitle(HotkeyAction action)
{
    const CommandRow& command = row(commandFor(action).kind);
    if (command.hotkeyTitle.empty())
        return command.menuTitle();
    return QString::fromUtf16(command.hotkeyTitle.data(), qsizetype(command.hotkeyTitle.size()));
}

AppCommand commandFor(HotkeyAction action)
{
    for (const CommandRow& command : commandRows::table)
        if (command.hotkey == action)
            return command.kind;
    // Every action names a command: the command rows' test holds them to it.
    return AppCommand::Kind::captureArea;
}

} // namespace vorlix
