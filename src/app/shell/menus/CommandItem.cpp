#include "app/shell/menus/CommandItem.h"

#include "app/shell/menus/MenuHost.h"
#include "app/support/SymbolIcons.h"

#include <QAction>
#include <QStringList>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The command an item carries, kept on the item as a property.
struct CarriedCommand {
    AppCommand command;
};

constexpr const char* commandProperty = "vorlixCommand";
constexpr int menuIconSize = 16;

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
        text += u'\t' + menuKeyText(QKeySequence(*facts.menuKey));
    auto* action = new QAction(menuIcon(facts.symbol), text, parent);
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

QIcon menuIcon(std::string_view symbol)
{
    if (symbol.empty())
        return {};
    return SymbolIcons::icon(symbol, menuIconSize);
}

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
