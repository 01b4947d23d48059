// The command centre's hot keys: each combination of the stored bindings registered with
// the session's hot-key centre, its press performing its command's row.

#include "app/shell/commands/CommandCenter.h"

#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"
#include "platform/HotkeyCenter.h"

#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

Q_LOGGING_CATEGORY(hotkeyLog, "vorlix.hotkeys")

QString registrationErrorText(const HotkeyRegistrationError& error)
{
    switch (error.kind) {
    case HotkeyRegistrationError::Kind::alreadyTaken:
        return u"alreadyTaken"_s;
    case HotkeyRegistrationError::Kind::unavailable:
        return u"unavailable"_s;
    case HotkeyRegistrationError::Kind::failed:
        break;
    }
    return u"failed(%1)"_s.arg(error.status);
}

} // namespace

std::set<HotkeyAction> CommandCenter::applyHotkeys(HotkeyCenter& hotkeys)
{
    hotkeys.unregisterAll();
    // Where the session hears no global hot keys none is registered, and the shortcuts'
    // page says why rather than marking each as refused.
    if (!hotkeys.hearsGlobalKeys())
        return {};
    std::set<HotkeyAction> failed;
    QPointer<QObject> life = m_life.get();
    for (const auto& [action, combo] : m_settings.get(setting::hotkeys).bindings) {
        const HotkeyCenter::Registration registration =
            hotkeys.registerCombo(combo, [this, life, command = commandFor(action)] {
                if (life)
                    perform(command);
            });
        if (registration)
            continue;
        failed.insert(action);
        qCWarning(hotkeyLog).noquote() << u"Scorciatoia %1 non registrata: %2"_s.arg(
            (combo.modifierSymbols().isEmpty() ? QString() : combo.modifierSymbols() + u'+') +
                hotkeys.keyCharacter(combo).toUpper(),
            registrationErrorText(*registration.error));
    }
    return failed;
}

} // namespace vorlix
