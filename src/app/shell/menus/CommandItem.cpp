#include "app/shell/menus/CommandItem.h"

#include "app/shell/menus/MenuHost.h"
#include "app/support/MenuItems.h"

#include <QAction>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The command an item carries, kept on the item as a property.
struct CarriedCommand {
    AppCommand command;
};

constexpr const char* commandProperty = "vorlixCommand";

} // namespace

} // namespace vorlix

Q_DECLARE_METATYPE(vorlix::CarriedCommand)

namespace vorlix {

QAction* commandItem(MenuHost& host, const AppCommand& command, const std::optional<KeyCombo>& hotkey, QObject* parent,
                     const QString& title)
{
    const CommandRow& facts = row(command.kind);
    QString text = title.isEmpty() ? facts.menuTitle() : title;
    if (hotkey)
        text += u'\t' + hotkey->displayText();
    else if (facts.menuKey)
        text = titleWithKey(text, QKeySequence(*facts.menuKey));
    auto* action = new QAction(text, parent);
    if (facts.picture)
        action->setIcon(menuIcon(*facts.picture));
    action->setProperty(commandProperty, QVariant::fromValue(CarriedCommand{command}));
    QObject::connect(action, &QAction::triggered, action, [&host, action, command] {
        // The menu closes first: a capture must not freeze the screen with the menu on it.
        QTimer::singleShot(0, action, [&host, command] { host.perform(command); });
    });
    return action;
}

std::optional<AppCommand> carriedCommand(const QAction& item)
{
    const QVariant carried = item.property(commandProperty);
    if (!carried.canConvert<CarriedCommand>())
        return std::nullopt;
    return carried.value<CarriedCommand>().command;
}

} // namespace vorlix
