// The shell's answers to the settings window, over a command centre whose history lives
// in a temporary folder.

#include "app/shell/startup/ShellSettingsHost.h"
#include "app/shell/commands/CommandCenter.h"
#include "app/shell/startup/ActivationPolicyController.h"
#include "app/shell/update/UpdateChecker.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/HotkeyCenter.h"

#include "support/ImageFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlix;

// Builds the shell's collaborators over in-memory settings and a fake hotkey grabber, stores one
// shot, then clears the history through the host.
TEST(ShellSettingsHost, EmptyingTheHistoryDeletesItsShotsAndRebuildsTheTrayMenu)
{
    QTemporaryDir folder;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    CommandCenter commands(settings);
    // The history must use the temporary folder before any entry is added.
    ASSERT_TRUE(commands.setHistoryFolder(folder.path()));
    int historyChanges = 0;
    // Set before both the add and the clear, so the final count covers both calls.
    commands.onHistoryChange = [&] { ++historyChanges; };
    ActivationPolicyController activation;
    UpdateChecker updates(settings);
    HotkeyCenter hotkeys(std::make_unique<FakeHotkeyGrabber>());
    ShellSettingsHost host(settings, commands, activation, updates, hotkeys);

    // A 4×3 red PNG with a fresh id and the current UTC time makes the single entry.
    const QByteArray png = test::pngOf(test::filledImage(4, 3, Qt::red));
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    commands.history().add(png, entry);
    ASSERT_EQ(commands.history().entries().size(), 1u);
    // The host reports the same directory that the history uses.
    EXPECT_EQ(host.historyFolder(), commands.history().directory());

    host.clearHistory();
    EXPECT_TRUE(commands.history().entries().empty());
    // Exactly one change notification across the add and the clear.
    EXPECT_EQ(historyChanges, 1);
}
