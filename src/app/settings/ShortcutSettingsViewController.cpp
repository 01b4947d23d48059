/*
 * Builds the global shortcut page: one row with a ShortcutRecorder for each entry of the
 * HotkeyAction text table, kept in maps from action to recorder and to row, and a button that
 * restores the defaults. A recorded or cleared combination reaches `assign`. It reads the stored
 * configuration, then either refuses a conflict with a warning or stores the change, and registers
 * the hot keys again through the host, warning when this action's registration failed. Every path
 * ends by reloading the fields from the settings and refitting the page. Actions the screen cannot
 * serve get a disabled field whose tooltip gives the reason.
 */
#include "app/settings/ShortcutSettingsViewController.h"

#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsPage.h"
#include "app/settings/SettingsRow.h"
#include "app/settings/SettingsSection.h"
#include "app/settings/ShortcutRecorder.h"
#include "app/support/AppCommand.h"
#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"
#include "app/support/SmallPushButton.h"
#include "core/model/Overloaded.h"
#include "platform/HotkeyCenter.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vorlix {

// Picks one sentence per kind of conflict by visiting its variant; `comboText` is the combination
// as the field shows it.
QString ShortcutSettingsViewController::message(const HotkeyConfiguration::Conflict& conflict, const QString& comboText)
{
    using Conflict = HotkeyConfiguration::Conflict;
    return std::visit(Overloaded{
                          [](const Conflict::Invalid&) { return u"Usa almeno uno tra Ctrl, Alt e Super."_s; },
                          [&](const Conflict::System& system) {
                              return comboText + u" è usata dal sistema ("_s + system.name + u")."_s;
                          },
                          [&](const Conflict::OtherAction& other) {
                              return comboText + u" è già usata per “"_s + hotkeyTitle(other.action) + u"”."_s;
                          },
                      },
                      conflict.value);
}

// Missing global hot keys take precedence over any capability the action's command needs; an empty
// string means the action is available.
QString ShortcutSettingsViewController::whyUnavailable(HotkeyAction action, const ScreenCapabilities& capabilities)
{
    if (!capabilities.has(ScreenCapability::globalHotkeys))
        return capabilities.whyNot(ScreenCapability::globalHotkeys);
    if (const std::optional<ScreenCapability> needed = vorlix::row(commandFor(action).kind).needs)
        return capabilities.whyNot(*needed);
    return {};
}

QWidget* ShortcutSettingsViewController::loadView()
{
    std::vector<QWidget*> rows;
    // Each field's callbacks check this pointer, so they do nothing once the page is gone.
    QPointer<ShortcutSettingsViewController> page(this);
    const ScreenCapabilities capabilities = host().capabilities();
    for (const auto& [action, text] : EnumTexts<HotkeyAction>::table) {
        // A copy: a field torn down with the page still registers the hot keys again.
        // The host outlives the window: a field torn down with the page may still register
        // the hot keys again.
        auto* recorder = new ShortcutRecorder(hotkeys(), [&host = host()] { host.applyHotkeys(); });
        // The action is copied into each callback, so every field assigns to its own action.
        recorder->onRecord = [page, action = action](const KeyCombo& combo) {
            if (page)
                page->assign(combo, action);
        };
        recorder->onClear = [page, action = action] {
            if (page)
                page->assign(std::nullopt, action);
        };
        m_recorders[action] = recorder;
        auto* row = new SettingsRow(hotkeyTitle(action), std::nullopt, recorder);
        // Warnings are plain text because they embed combination texts and system names.
        row->warning()->setTextFormat(Qt::PlainText);
        // A disabled field still shows its stored combination; the reason is set on both the field
        // and the row's title.
        if (const QString why = whyUnavailable(action, capabilities); !why.isEmpty()) {
            recorder->setEnabled(false);
            recorder->setToolTip(why);
            row->title()->setToolTip(why);
        }
        m_rows[action] = row;
        rows.push_back(row);
    }

    m_restoreButton = new SmallPushButton(u"Ripristina predefinite"_s);
    connect(m_restoreButton, &QPushButton::clicked, this, &ShortcutSettingsViewController::restoreDefaults);
    if (!capabilities.has(ScreenCapability::globalHotkeys)) {
        m_restoreButton->setEnabled(false);
        m_restoreButton->setToolTip(capabilities.whyNot(ScreenCapability::globalHotkeys));
    }

    auto* section = new SettingsSection(u"Scorciatoie globali"_s, rows, {},
                                        u"Funzionano con qualsiasi app in primo piano. Clicca un campo e premi la "
                                        u"nuova combinazione; Esc annulla, ✕ la disattiva."_s);
    auto* view = new SettingsPage({section}, m_restoreButton);
    // Reloaded only after every recorder is in `m_recorders`, so that the fields show the stored
    // combinations from the first view.
    reload();
    return view;
}

void ShortcutSettingsViewController::reload()
{
    const HotkeyConfiguration configuration = settings().get(setting::hotkeys);
    for (const auto& [action, recorder] : m_recorders) {
        // An action with no binding shows no combination, and its field reads "Nessuna".
        const auto bound = configuration.bindings.find(action);
        recorder->setCombo(bound == configuration.bindings.end() ? std::nullopt
                                                                 : std::optional<KeyCombo>(bound->second));
    }
}

void ShortcutSettingsViewController::assign(const std::optional<KeyCombo>& combo, HotkeyAction action)
{
    HotkeyConfiguration configuration = settings().get(setting::hotkeys);
    // Any earlier warning for this action goes first, whichever way the assignment ends.
    hideWarning(action);
    if (combo) {
        // A conflict stores nothing; the reload below puts the field's old combination back.
        if (const std::optional<HotkeyConfiguration::Conflict> conflict = configuration.conflict(*combo, action)) {
            showWarning(action, message(*conflict, shortcutText(*combo, hotkeys())));
            // The field took every hot key away when it started listening.
            applyHotkeys();
            reload();
            refit();
            return;
        }
        configuration.bindings[action] = *combo;
    } else {
        configuration.bindings.erase(action);
    }
    settings().set(setting::hotkeys, configuration);
    // The host answers with the actions whose registration failed. Only this action's failure is
    // reported, and only when it was given a combination.
    const std::set<HotkeyAction> failed = applyHotkeys();
    if (combo && failed.contains(action))
        showWarning(action, shortcutText(*combo, hotkeys()) + u" è già usata da un'altra app."_s);
    reload();
    // A warning shown or gone changes the page's height.
    refit();
}

void ShortcutSettingsViewController::restoreDefaults()
{
    // Every binding is replaced by the defaults, so the warnings of all rows are cleared, not just
    // one.
    settings().set(setting::hotkeys, HotkeyConfiguration::defaults());
    for (const auto& [action, row] : m_rows)
        hideWarning(action);
    applyHotkeys();
    reload();
    refit();
}

ShortcutRecorder* ShortcutSettingsViewController::recorder(HotkeyAction action) const
{
    // Null before the view is loaded or for an action without a field.
    const auto found = m_recorders.find(action);
    return found == m_recorders.end() ? nullptr : found->second;
}

SettingsRow* ShortcutSettingsViewController::row(HotkeyAction action) const
{
    const auto found = m_rows.find(action);
    return found == m_rows.end() ? nullptr : found->second;
}

HotkeyCenter& ShortcutSettingsViewController::hotkeys() const { return host().hotkeys(); }

std::set<HotkeyAction> ShortcutSettingsViewController::applyHotkeys() const { return host().applyHotkeys(); }

void ShortcutSettingsViewController::showWarning(HotkeyAction action, const QString& text) const
{
    // Without a row for the action, nothing is shown; hideWarning does the same.
    if (SettingsRow* r = row(action)) {
        r->warning()->setText(text);
        r->warning()->show();
    }
}

void ShortcutSettingsViewController::hideWarning(HotkeyAction action) const
{
    if (SettingsRow* r = row(action)) {
        r->warning()->clear();
        r->warning()->hide();
    }
}

} // namespace vorlix
