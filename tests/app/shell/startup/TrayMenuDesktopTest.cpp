// The tray menu as a person opens it: the keys it shows beside its items work while it is
// open, and the history folder, asked for from it with no file manager answering, is told
// of in an alert. Each test has its own settings, folders and socket in a temporary folder.

#include "app/shell/startup/VorlixInUse.h"

#include <QFile>

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct TrayMenu : VorlixInUse {
    // The program's windows shown now that were not in `before`.
    static QStringList newWindows(pid_t pid, const QStringList& before)
    {
        QStringList added;
        for (const QString& window : visibleWindowsOf(pid))
            if (!before.contains(window))
                added << window;
        return added;
    }

    static bool overlayShown(pid_t pid)
    {
        for (const QString& window : visibleWindowsOf(pid))
            if (windowGeometry(window) == screen())
                return true;
        return false;
    }
};

} // namespace

TEST_F(TrayMenu, TheKeysItShowsWorkWhileItIsOpen)
{
    ChildProcess app = startFirst();

    // "Cattura area  Ctrl+Maiusc+2": while the menu holds the keyboard, the global hot key
    // alone does not hear it.
    std::optional<QString> menu = openTrayMenu(app.pid());
    ASSERT_TRUE(menu.has_value()) << log().data();
    // The menu closes as the key goes down: xdotool may find it gone for the key's release.
    sendKeysTo(*menu, QStringLiteral("ctrl+shift+2"));
    EXPECT_TRUE(waitUntil([&] { return overlayShown(app.pid()); }, 5s)) << log().data();
    processEventsFor(300ms);
    ASSERT_TRUE(sendKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !overlayShown(app.pid()); }, 5s));

    // "Impostazioni…  Ctrl+,"
    menu = openTrayMenu(app.pid());
    ASSERT_TRUE(menu.has_value()) << log().data();
    sendKeysTo(*menu, QStringLiteral("ctrl+comma"));
    EXPECT_TRUE(waitUntil(
        [&] {
            return !visibleWindows({QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(app.pid()),
                                    QStringLiteral("--name"), QStringLiteral("^Generale$")})
                        .isEmpty();
        },
        5s))
        << log().data();

    // "Esci  Ctrl+Q"
    menu = openTrayMenu(app.pid());
    ASSERT_TRUE(menu.has_value()) << log().data();
    sendKeysTo(*menu, QStringLiteral("ctrl+q"));
    EXPECT_TRUE(waitUntil([&] { return !app.isRunning(); }, 10s)) << log().data();
}

TEST_F(TrayMenu, TheHistoryFolderWithNoFileManagerAnsweringIsToldInAnAlert)
{
    // The desktop's xdg-open, first on the program's PATH, finds no program for folders.
    const QString opener = files.filePath(QStringLiteral("xdg-open"));
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Written whole, then named: the test reads it as soon as the name shows.
        script.write("#!/bin/sh\necho \"$1\" > \"${0%/*}/asked.part\" && mv \"${0%/*}/asked.part\" \"${0%/*}/asked\"\n"
                     "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ChildProcess app = startProgram({"PATH=" + files.path().toStdString() + ":" + qgetenv("PATH").toStdString()});
    const TrayProbe tray;
    ASSERT_TRUE(waitUntil([&] { return tray.embeddedIconOf(app.pid()).has_value(); }, 10s)) << log().data();

    // "Mostra tutta la cronologia…" lies six items above the menu's end ("Esci"), past the
    // update item, "Informazioni", "Impostazioni…" and "Avvia al login".
    const QStringList before = visibleWindowsOf(app.pid());
    const std::optional<QString> menu = openTrayMenu(app.pid());
    ASSERT_TRUE(menu.has_value()) << log().data();
    for (int up = 0; up < 6; ++up)
        ASSERT_TRUE(sendKeysTo(*menu, QStringLiteral("Up")));
    sendKeysTo(*menu, QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(files.filePath(QStringLiteral("asked"))); }, 5s)) << log().data();
    QFile asked(files.filePath(QStringLiteral("asked")));
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    EXPECT_EQ(asked.readAll().trimmed(), historyFolder.toLocal8Bit());
    // The alert, the one window shown beside those the program had.
    EXPECT_TRUE(waitUntil([&] { return newWindows(app.pid(), before).size() == 1; }, 5s)) << log().data();
    EXPECT_TRUE(app.isRunning());
}
