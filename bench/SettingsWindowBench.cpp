// The settings window: from the first request to its first paint (goal: 150 ms), and
// from a tab's click to the other page painted (goal: 30 ms). Offscreen.

#include "app/editor/inspectors/PaletteEditor.h"
#include "app/settings/SettingsWindowController.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"

#include "platform/FakeHotkeyGrabber.h"
#include "platform/HotkeyCenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vorlix;

namespace SettingsWindowBench {
namespace {

// The shell's answers: the history folder in a temporary folder, an up-to-date checker, the
// palette's dialog and hot keys on a fake desktop; nothing else is asked while a window
// opens or turns a tab.
struct Shell final : SettingsHost {
    explicit Shell(Settings& settings) : paletteDialog(settings) {}

    QTemporaryDir folder;
    PaletteEditor paletteDialog;
    HotkeyCenter hotkeyCenter{std::make_unique<FakeHotkeyGrabber>()};

    void showAsRegularApp() override {}
    QString historyFolder() override { return folder.filePath(QStringLiteral("Scatti")); }
    bool setHistoryFolder(const std::optional<QString>&) override { return false; }
    void showHistoryFolder(QWidget*) override {}
    void clearHistory() override {}
    void createProjectsFolder(QWidget*, std::function<void(std::optional<QString>)>) override {}
    void openFolder(const QString&, QWidget*) override {}
    void checkForUpdates() override {}
    UpdateStatus updateStatus() const override { return UpdateStatus::upToDate(); }
    void askNewCaptureSize(const CaptureSize&, QWidget*, std::function<void(const CaptureSize&)>) override {}
    PaletteEditor& paletteEditor() override { return paletteDialog; }
    HotkeyCenter& hotkeys() override { return hotkeyCenter; }
    std::set<HotkeyAction> applyHotkeys() override { return {}; }
    ScreenCapabilities capabilities() const override { return {}; }
};

void BM_SettingsWindowOpensToFirstPaint(benchmark::State& state)
{
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    Shell shell{settings};
    for (auto _ : state) {
        auto controller = std::make_unique<SettingsWindowController>(settings, shell);
        controller->show();
        controller->window().repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        controller.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsWindowOpensToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_SettingsTabSwitch(benchmark::State& state)
{
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    Shell shell{settings};
    SettingsWindowController controller(settings, shell);
    controller.show();
    // Every page built once, as after the first visit of each tab.
    for (const SettingsWindowController::Tab& tab : controller.tabs())
        tab.action->trigger();
    QCoreApplication::processEvents();
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % 2;
        controller.tabs()[std::size_t(next)].action->trigger();
        controller.window().repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SettingsTabSwitch)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace SettingsWindowBench
