#include "app/shell/menus/CommandItem.h"

#include "app/shell/menus/MenuHost.h"
#include "app/support/MenuItems.h"
#include "core/formats/LinuxKeyMap.h"
#include "core/model/Overloaded.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <variant>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The command an item carries, kept on the item as a property.
struct CarriedCommand {
    AppCommand command;
};

// The key shown beside an item: a key of the menus, or a global hot key, which is known by
// its key's place on the keyboard.
struct ShownKey {
    std::variant<QKeySequence, KeyCombo> key;
};

constexpr const char* commandProperty = "vorlixCommand";
constexpr const char* shownKeyProperty = "vorlixShownKey";

} // namespace

} // namespace vorlix

Q_DECLARE_METATYPE(vorlix::CarriedCommand)
Q_DECLARE_METATYPE(vorlix::ShownKey)

namespace vorlix {

namespace {

void setShownKey(QAction& item, ShownKey key, const QString& text)
{
    item.setText(item.text() + u'\t' + text);
    item.setProperty(shownKeyProperty, QVariant::fromValue(std::move(key)));
}

bool presses(const QKeyEvent& event, const ShownKey& shown)
{
    return std::visit(
        Overloaded{[&](const QKeySequence& key) {
                       const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
                       return key.count() == 1 && key[0] == QKeyCombination(modifiers, Qt::Key(event.key()));
                   },
                   [&](const KeyCombo& combo) {
                       return keyCodeFromX11(int(event.nativeScanCode())) == combo.keyCode &&
                              x11ModifierMask(modifiersFromQt(event.modifiers())) == x11ModifierMask(combo.modifiers);
                   }},
        shown.key);
}

// The enabled item of `menu` or its submenus whose shown key `event` presses.
QAction* itemPressed(const QMenu& menu, const QKeyEvent& event)
{
    for (QAction* action : menu.actions()) {
        if (!action->isEnabled())
            continue;
        if (const QMenu* submenu = action->menu()) {
            if (QAction* found = itemPressed(*submenu, event))
                return found;
            continue;
        }
        const QVariant shown = action->property(shownKeyProperty);
        if (shown.canConvert<ShownKey>() && presses(event, shown.value<ShownKey>()))
            return action;
    }
    return nullptr;
}

// Watches an open menu's keys for the keys its items and those around them show.
class ShownKeyAnswer final : public QObject {
public:
    explicit ShownKeyAnswer(QMenu& menu) : QObject(&menu) { menu.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || event->type() != QEvent::KeyPress)
            return false;
        const QMenu* outermost = menu;
        while (const auto* around = qobject_cast<const QMenu*>(outermost->parent()))
            outermost = around;
        QAction* chosen = itemPressed(*outermost, static_cast<const QKeyEvent&>(*event));
        if (!chosen)
            return false;
        // As a click does: the menus close, then the item runs.
        for (QWidget* popup = QApplication::activePopupWidget(); popup && qobject_cast<QMenu*>(popup);
             popup = QApplication::activePopupWidget())
            if (!popup->close())
                break;
        chosen->trigger();
        return true;
    }
};

} // namespace

QAction* commandItem(MenuHost& host, const AppCommand& command, const std::optional<KeyCombo>& hotkey, QObject* parent,
                     const QString& title)
{
    const CommandRow& facts = row(command.kind);
    const ScreenCapabilities capabilities = host.capabilities();
    auto* action = new QAction(title.isEmpty() ? facts.menuTitle() : title, parent);
    if (facts.picture)
        action->setIcon(menuIcon(*facts.picture));
    if (facts.needs && !capabilities.has(*facts.needs)) {
        action->setEnabled(false);
        action->setToolTip(capabilities.whyNot(*facts.needs));
    }
    // A key shown is a key that works.
    if (hotkey && capabilities.has(ScreenCapability::globalHotkeys))
        setShownKey(*action, {*hotkey}, hotkey->displayText());
    else if (facts.menuKey)
        showKey(*action, QKeySequence(*facts.menuKey));
    action->setProperty(commandProperty, QVariant::fromValue(CarriedCommand{command}));
    QObject::connect(action, &QAction::triggered, action, [&host, action, command] {
        // The menu closes first: a capture must not freeze the screen with the menu on it.
        QTimer::singleShot(0, action, [&host, command] { host.perform(command); });
    });
    return action;
}

void showKey(QAction& item, const QKeySequence& key) { setShownKey(item, {key}, menuKeyText(key)); }

void answerShownKeys(QMenu& menu) { new ShownKeyAnswer(menu); }

std::optional<AppCommand> carriedCommand(const QAction& item)
{
    const QVariant carried = item.property(commandProperty);
    if (!carried.canConvert<CarriedCommand>())
        return std::nullopt;
    return carried.value<CarriedCommand>().command;
}

} // namespace vorlix
