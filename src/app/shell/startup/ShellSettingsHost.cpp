/*
 * Carries out what the settings window asks of the shell by delegating each request to the command
 * centre, update checker, activation policy or hot-key centre passed in. It also owns the settings
 * window controller, created on the first `showWindow` and given this host. Every collaborator but
 * the window is held by reference, so all of them must outlive this object.
 */
#include "app/shell/startup/ShellSettingsHost.h"

#include "app/editor/document/ProjectsFolder.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/commands/CommandCenter.h"
#include "app/shell/panels/CaptureSizePanel.h"
#include "app/shell/startup/ActivationPolicyController.h"
#include "app/shell/update/UpdateChecker.h"

namespace vorlix {

ShellSettingsHost::ShellSettingsHost(Settings& settings, CommandCenter& commands,
                                     ActivationPolicyController& activation, UpdateChecker& updates,
                                     HotkeyCenter& hotkeys)
    : m_settings(settings), m_commands(commands), m_activation(activation), m_updates(updates), m_hotkeys(hotkeys)
{
}

// Defined here, where `SettingsWindowController` is complete, because destroying the `unique_ptr`
// needs the full type.
ShellSettingsHost::~ShellSettingsHost() = default;

void ShellSettingsHost::showWindow()
{
    if (!m_window)
        m_window = std::make_unique<SettingsWindowController>(m_settings, *this);
    m_window->show();
}

void ShellSettingsHost::showAsRegularApp() { m_activation.showAsRegularApp(); }

QString ShellSettingsHost::historyFolder() { return m_commands.history().directory(); }

bool ShellSettingsHost::setHistoryFolder(const std::optional<QString>& folder)
{
    return m_commands.setHistoryFolder(folder);
}

void ShellSettingsHost::showHistoryFolder() { m_commands.showHistoryFolder(); }

void ShellSettingsHost::clearHistory()
{
    // Deleting the history does not itself announce the change, so the hook is called by hand.
    m_commands.history().deleteAll();
    // The tray menu lists the newest shots.
    if (m_commands.onHistoryChange)
        m_commands.onHistoryChange();
}

void ShellSettingsHost::createProjectsFolder(QWidget* window, std::function<void(std::optional<QString>)> done)
{
    ProjectsFolder::create(window, m_settings, std::move(done));
}

void ShellSettingsHost::openFolder(const QString& folder)
{
    // With no `openFolder` hook set, the request does nothing.
    if (m_commands.hooks.openFolder)
        m_commands.hooks.openFolder(folder);
}

void ShellSettingsHost::checkForUpdates() { m_updates.checkNow(); }

UpdateStatus ShellSettingsHost::updateStatus() const { return m_updates.status(); }

void ShellSettingsHost::askNewCaptureSize(const CaptureSize& size, QWidget* window,
                                          std::function<void(const CaptureSize&)> done)
{
    // The panel's callback also passes a flag that this host ignores; only the chosen size reaches
    // `done`.
    CaptureSizePanel::present(std::make_unique<CaptureSizeForm>(size, false, false), std::nullopt, window,
                              [done = std::move(done)](const CaptureSize& chosen, bool) { done(chosen); });
}

HotkeyCenter& ShellSettingsHost::hotkeys() { return m_hotkeys; }

std::set<HotkeyAction> ShellSettingsHost::applyHotkeys() { return m_commands.applyHotkeys(m_hotkeys); }

} // namespace vorlix
