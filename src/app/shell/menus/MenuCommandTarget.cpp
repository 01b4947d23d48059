/*
 * Makes menu items that run application commands and records, on each item, which command it
 * carries. `item` titles the action from the command's row or a given title, appends a hot key or
 * the row's menu key after a tab, stores the command as a property, and routes a trigger to the
 * shared target's `run`. `run` defers `perform` to the next turn of the event loop, and does
 * nothing while `perform` is empty. `command` reads the stored property back.
 */
#include "app/shell/menus/MenuCommandTarget.h"

#include "app/shell/commands/CommandCenter.h"
#include "app/support/SymbolIcons.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The command an item carries, kept on the item as a property.
struct CarriedCommand {
    AppCommand command;
};

// The property name under which each item keeps its CarriedCommand.
constexpr const char* commandProperty = "vorlixCommand";
constexpr int menuIconSize = 16;

} // namespace

} // namespace vorlix

// Registers the wrapper with QVariant so that the command can be stored on an item and read back
// from it.
Q_DECLARE_METATYPE(vorlix::CarriedCommand)

namespace vorlix {

MenuCommandTarget::MenuCommandTarget()
{
    // By default a chosen command goes to the command centre.
    perform = [](const AppCommand& command) { CommandCenter::shared().perform(command); };
}

MenuCommandTarget& MenuCommandTarget::shared()
{
    static MenuCommandTarget* target = new MenuCommandTarget; // lives for the whole run
    return *target;
}

QAction* MenuCommandTarget::item(const AppCommand& command, const std::optional<KeyCombo>& hotkey, QObject* parent,
                                 const QString& title)
{
    const CommandRow& facts = row(command.kind);
    QString text = title.isEmpty() ? facts.menuTitle() : title;
    // A given hot key takes the place of the row's menu key; an item shows only one of them.
    if (hotkey)
        text += u'\t' + hotkey->displayText();
    else if (facts.menuKey)
        text += u'\t' + menuKeyText(QKeySequence(*facts.menuKey));
    auto* action = new QAction(menuIcon(facts.symbol), text, parent);
    action->setProperty(commandProperty, QVariant::fromValue(CarriedCommand{command}));
    // The shared target is the context, so the connection lasts as long as the item does. The
    // command is copied into the lambda.
    QObject::connect(action, &QAction::triggered, &shared(), [command] { shared().run(command); });
    return action;
}

std::optional<AppCommand> MenuCommandTarget::command(const QAction& item)
{
    const QVariant carried = item.property(commandProperty);
    // An item without the property, or with a value of another type, carries no command.
    if (!carried.canConvert<CarriedCommand>())
        return std::nullopt;
    return carried.value<CarriedCommand>().command;
}

void MenuCommandTarget::run(const AppCommand& command)
{
    // The menu closes first: a capture must not freeze the screen with the menu on it.
    QTimer::singleShot(0, this, [this, command] {
        if (perform)
            perform(command);
    });
}

QIcon menuIcon(std::string_view symbol)
{
    if (symbol.empty())
        return {};
    return SymbolIcons::icon(symbol, menuIconSize);
}

// Only the first key combination of the sequence is shown: modifiers in the fixed order Ctrl, Alt,
// Super, Maiusc, then the key in portable text. Ctrl+Shift+S gives "Ctrl+Maiusc+S", and an empty
// sequence gives an empty string.
QString menuKeyText(const QKeySequence& key)
{
    if (key.isEmpty())
        return {};
    const QKeyCombination combination = key[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << u"Ctrl"_s;
    if (modifiers & Qt::AltModifier)
        parts << u"Alt"_s;
    if (modifiers & Qt::MetaModifier)
        parts << u"Super"_s;
    if (modifiers & Qt::ShiftModifier)
        parts << u"Maiusc"_s;
    parts << QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    return parts.join(u'+');
}

} // namespace vorlix
