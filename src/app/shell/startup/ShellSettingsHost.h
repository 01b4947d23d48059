#pragma once
// The shell's side of the settings window: it answers what the window asks (SettingsHost)
// through the command centre, the update checker, the activation policy and the hot-key
// centre, and it holds the window itself, made at its first opening and kept for the run.

#include "app/settings/SettingsHost.h"

#include <memory>

namespace vorlix {

class ActivationPolicyController;
class CommandCenter;
class Settings;
class SettingsWindowController;
class UpdateChecker;

class ShellSettingsHost final : public SettingsHost {
public:
    ShellSettingsHost(Settings& settings, CommandCenter& commands, ActivationPolicyController& activation,
                      UpdateChecker& updates, HotkeyCenter& hotkeys);
    ~ShellSettingsHost() override;
    ShellSettingsHost(const ShellSettingsHost&) = delete;
    ShellSettingsHost& operator=(const ShellSettingsHost&) = delete;

    // Brings the settings window up, made the first time.
    void showWindow();

    void showAsRegularApp() override;
    QString historyFolder() override;
    bool setHistoryFolder(const std::optional<QString>& folder) override;
    void showHistoryFolder() override;
    void clearHistory() override;
    void createProjectsFolder(QWidget* window, std::function<void(std::optional<QString>)> done) override;
    void openFolder(const QString& folder) override;
    void checkForUpdates() override;
    UpdateStatus updateStatus() const override;
    void askNewCaptureSize(const CaptureSize& size, QWidget* window,
                           std::function<void(const CaptureSize&)> done) override;
    HotkeyCenter& hotkeys() override;
    std::set<HotkeyAction> applyHotkeys() override;

private:
    Settings& m_settings;
    CommandCenter& m_commands;
    ActivationPolicyController& m_activation;
    UpdateChecker& m_updates;
    HotkeyCenter& m_hotkeys;
    std::unique_ptr<SettingsWindowController> m_window;
};

} // namespace vorlix
