#pragma once
// The application, built once by the executable: the one place that makes the shell's
// parts and hands each what it needs. It owns the capture service, the command centre,
// the quick preview, the update checker, the pinned images, the colour ring and the
// palette editor the windows share, the settings window (made when first asked for), the
// tray icon and the activation policy, and it registers the hot keys. What the parts
// below ask of the application (the editor windows, the command centre, the menus, the
// preview, the settings window) each goes through a narrow interface declared beside
// them, which the shell implements here, once.
//
// `start` is the launch: the icon into the tray, the windows followed for the activation
// policy, the hot keys, the history migrated and cleaned up, the hourly clean-up timer
// and the update checker. When the application quits the history is cleaned up once
// more; closing the last window never quits it. Nothing heavy is made before it is used:
// text recognition, the settings window and the editors wait for their first use. The
// memory a piece of work leaves (the start, a capture, an editor window, the preview's
// shot) goes back to the system once it ends. Main thread only.

#include "app/capture/CaptureService.h"
#include "app/editor/inspectors/PaletteEditor.h"
#include "app/editor/inspectors/RadialColorMenu.h"
#include "app/editor/window/EditorHost.h"
#include "app/settings/SettingsHost.h"
#include "app/shell/commands/CommandCenter.h"
#include "app/shell/commands/CommandHost.h"
#include "app/shell/menus/MenuHost.h"
#include "app/shell/panels/QuickPreview.h"
#include "app/shell/pins/PinnedWindows.h"
#include "app/shell/startup/ActivationPolicyController.h"
#include "app/shell/update/UpdateChecker.h"
#include "app/support/HeapTrimmer.h"
#include "app/support/Pasteboard.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace vorlix {

class ClipboardWriter;
class HotkeyCenter;
class ScreenSource;
class Settings;
class SettingsWindowController;
class StatusMenuController;

// The history is cleaned up by the timer once a day: when 86400 s have passed since the
// last clean-up, or when none was ever made.
bool isHistoryCleanUpDue(const std::optional<QDateTime>& lastCleanup, const QDateTime& now);

class AppShell final : public QObject,
                       public CommandHost,
                       public EditorHost,
                       public MenuHost,
                       public PreviewHost,
                       public SettingsHost {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds cleanupInterval{3600};

    // Over the stored settings, the screens captures come from, the registry of global hot
    // keys and the writer of the session's clipboard (none: Qt's clipboard takes the
    // copies), all the session's; the capture service's overlays are `overlays` when given
    // (tests).
    AppShell(Settings& settings, ScreenSource& screens, HotkeyCenter& hotkeys, ClipboardWriter* clipboard,
             CaptureService::OverlayFactory overlays = {});
    ~AppShell() override;

    // The application's name, version, organisation and desktop file name, the names its
    // settings folder and its windows go by, and its icon, which every window carries.
    // Call once the application object exists.
    static void setApplicationIdentity();

    void start();
    // Command URLs and file paths, from this start's command line or handed over by a later
    // start: each logged, then routed by the command centre's document controller.
    void handleArguments(const QStringList& arguments);
    // What the clean-up timer does when it fires.
    void cleanupTimerFired(const QDateTime& now = QDateTime::currentDateTimeUtc());

    Settings& settings() { return m_settings; }
    CaptureService& captureService() { return m_capture; }
    CommandCenter& commands() { return m_commands; }
    QuickPreview& preview() { return m_preview; }
    UpdateChecker& updates() { return m_updates; }
    PinnedWindows& pins() { return m_pins; }
    ActivationPolicyController& activationPolicy() { return m_activationPolicy; }
    // The tray icon and its menu, once started.
    StatusMenuController* statusMenu() { return m_statusMenu.get(); }
    // The settings window's controller, made on first use.
    SettingsWindowController& settingsWindow();
    const QTimer& cleanupTimer() const { return m_cleanupTimer; }

    // ---- CommandHost
    void showAlert(const CommandAlert& alert, std::function<void(int)> answered) override;
    void showAsRegularApp() override;
    void showEditor(std::unique_ptr<ProjectDocument> document) override;
    void showQuickPreview(const CapturedShot& shot, const QDateTime& date) override;
    void showSettings() override;
    void historyChanged() override;
    void workEnded() override;
    void askFixedSize(const CaptureSize& first,
                      std::function<void(const CaptureSize& size, bool favourite)> chosen) override;
    bool fitsSomeScreen(const CaptureSize& size) override;
    QStringList chooseImageFiles() override;
    QString chooseProject() override;
    void openFolder(const QString& folder, QWidget* window) override;
    void unlockPinnedWindows() override;
    void closePinnedWindows() override;

    // ---- EditorHost
    QMenuBar* menuBar(EditorWindow& editor) override;
    void captureArea(ProjectDocument& document) override;
    void captureWindows(ProjectDocument& document) override;
    // Also the MenuHost's and the SettingsHost's: the capture service's source answers.
    ScreenCapabilities capabilities() const override { return m_capture.capabilities(); }
    std::optional<double> shotPixelsPerPoint(const QString& path) override;
    void showShotMissing() override;
    void fillRecentShots(QMenu& menu, std::function<void(const QString& path)> addShot) override;
    void pin(QSize pixelSize, double pixelsPerPoint, const QString& title,
             QFuture<std::optional<PinnedPicture>> picture) override;
    void chooseImagesToAdd(QWidget* window, std::function<void(const QStringList& paths)> done) override;
    RadialColorMenu& colorMenu() override { return m_colorMenu; }
    PaletteEditor& paletteEditor() override { return m_paletteEditor; }
    // Also the MenuHost's.
    Pasteboard::Clipboard& clipboard() override { return m_clipboard; }

    // ---- MenuHost
    void perform(const AppCommand& command) override;
    std::vector<HistoryEntry> recentShots(int limit) override;
    void thumbnail(const HistoryEntry& entry, int maxPixelSize, QObject* receiver, ThumbnailCompletion done) override;
    void addUpdateItem(QMenu& menu) override;
    bool hasLastArea() override;
    bool hasPinnedImages() override;
    void openRecentProject(const QString& path) override;
    void quit() override;

    // ---- PreviewHost
    void editShot(const CapturedShot& shot, const QDateTime& date) override;
    void shotReleased() override;

    // ---- SettingsHost (showAsRegularApp, openFolder and paletteEditor above)
    QString historyFolder() override;
    bool setHistoryFolder(const std::optional<QString>& folder) override;
    void showHistoryFolder(QWidget* window) override;
    void clearHistory() override;
    void createProjectsFolder(QWidget* window, std::function<void(std::optional<QString>)> done) override;
    void checkForUpdates() override;
    UpdateStatus updateStatus() const override;
    void askNewCaptureSize(const CaptureSize& size, QWidget* window,
                           std::function<void(const CaptureSize&)> done) override;
    HotkeyCenter& hotkeys() override;
    std::set<HotkeyAction> applyHotkeys() override;

private:
    void willTerminate();

    Settings& m_settings;
    HotkeyCenter& m_hotkeys;
    HeapTrimmer m_heapTrimmer;
    Pasteboard::Clipboard m_clipboard;
    RadialColorMenu m_colorMenu;
    PaletteEditor m_paletteEditor;
    CaptureService m_capture;
    CommandCenter m_commands;
    QuickPreview m_preview;
    UpdateChecker m_updates;
    PinnedWindows m_pins;
    std::unique_ptr<SettingsWindowController> m_settingsWindow;
    ActivationPolicyController m_activationPolicy;
    std::unique_ptr<StatusMenuController> m_statusMenu;
    QTimer m_cleanupTimer;
};

} // namespace vorlix
