#pragma once
// A settings window's surroundings in memory: settings kept in memory, and the shell's
// answers (SettingsHost) given by the fixture itself, which counts or remembers what the
// pages ask. The history lives in a temporary folder and hot keys are registered on a
// fake desktop, from the stored configuration as the program does.

#include "app/editor/inspectors/PaletteEditor.h"
#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsWindowController.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Settings.h"

#include "core/formats/HistoryStore.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/FakeScreenSource.h"
#include "platform/HotkeyCenter.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace vorlix::test {

struct SettingsFixture : SettingsHost {
    QTemporaryDir folders;
    NotificationCenter notifications;
    MemoryDefaultsStore* storeOfSettings = new MemoryDefaultsStore;
    Settings settings{std::unique_ptr<DefaultsStore>(storeOfSettings), notifications};
    PaletteEditor paletteDialog{settings};
    FakeHotkeyGrabber* grabber = new FakeHotkeyGrabber;
    HotkeyCenter hotkeyCenter{std::unique_ptr<HotkeyGrabber>(grabber)};
    std::optional<HistoryStore> history;
    // The session's screens; every capability unless the test takes some away.
    FakeScreenSource screens;
    int regularRequests = 0;
    int historyClears = 0;
    int updateChecks = 0;
    // What the update checker says; not verified unless a test says otherwise.
    std::function<UpdateStatus()> status = [] { return UpdateStatus::notVerified(); };
    // The form for a new favourite size: answered by a test, or left open.
    std::function<void(const CaptureSize&, std::function<void(const CaptureSize&)>)> newCaptureSizeForm;

    SettingsFixture() { history.emplace(folders.filePath(QStringLiteral("Scatti")), QStringLiteral("Vorlix")); }

    MemoryDefaultsStore& store() { return *storeOfSettings; }

    void showAsRegularApp() override { ++regularRequests; }
    // Read through the history's bookmark, as the shell reads it (Settings::historyFolder),
    // so that the page is seen to show that key; the folder is the test's own.
    QString historyFolder() override
    {
        settings.historyBookmark().resolve();
        return history->directory();
    }
    bool setHistoryFolder(const std::optional<QString>&) override { return false; }
    void showHistoryFolder(QWidget*) override {}
    void clearHistory() override
    {
        ++historyClears;
        history->deleteAll();
    }
    void createProjectsFolder(QWidget*, std::function<void(std::optional<QString>)> done) override
    {
        done(std::nullopt);
    }
    void openFolder(const QString&, QWidget*) override {}
    void checkForUpdates() override { ++updateChecks; }
    UpdateStatus updateStatus() const override { return status(); }
    void askNewCaptureSize(const CaptureSize& size, QWidget*, std::function<void(const CaptureSize&)> done) override
    {
        if (newCaptureSizeForm)
            newCaptureSizeForm(size, std::move(done));
    }
    PaletteEditor& paletteEditor() override { return paletteDialog; }
    HotkeyCenter& hotkeys() override { return hotkeyCenter; }
    ScreenCapabilities capabilities() const override { return screens.capabilities(); }
    std::set<HotkeyAction> applyHotkeys() override
    {
        hotkeyCenter.unregisterAll();
        std::set<HotkeyAction> failed;
        for (const auto& [action, combo] : settings.get(setting::hotkeys).bindings)
            if (!hotkeyCenter.registerCombo(combo, [] {}))
                failed.insert(action);
        return failed;
    }
};

} // namespace vorlix::test
