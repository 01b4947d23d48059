// The application shell built as the program builds it, over settings in memory, a fake
// screen and a fake key grabber: the launch, the hourly and final clean-ups, the tray menu
// and its quit and what its items open, and the wiring between its parts (arguments to
// editors, the preview's "Modifica", pins in the tray menu).

#include "app/shell/startup/AppShell.h"

#include "app/editor/window/EditorWindow.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/startup/StatusMenuController.h"
#include "app/support/AppConfig.h"
#include "app/support/Beeper.h"
#include "app/support/DefaultsStore.h"
#include "app/support/HistorySettings.h"
#include "app/support/Settings.h"
#include "app/support/UpdateSettings.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/FakeScreenSource.h"
#include "platform/HotkeyCenter.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

TEST(HistoryCleanUp, IsDueADayAfterTheLastOneOrWhenThereWasNone)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    struct Case {
        const char* what;
        std::optional<QDateTime> last;
        bool due;
    };
    const Case cases[] = {
        {"never", std::nullopt, true},
        {"3 hours ago", now.addSecs(-3 * 3600), false},
        {"25 hours ago", now.addSecs(-25 * 3600), true},
        {"exactly a day ago", now.addSecs(-86'400), true},
        {"a second short of a day", now.addSecs(-86'399), false},
        {"an unreadable date", QDateTime(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isHistoryCleanUpDue(c.last, now), c.due);
    }
}

namespace {

struct Shell : testing::Test {
    Shell()
    {
        source.addScreen({.id = 1, .name = "main", .geometry = QRect(0, 0, 100, 50), .devicePixelRatio = 1},
                         cornerImage(100, 50));
        settings.set(setting::checksForUpdates, false);
        EXPECT_TRUE(shell.commands().setHistoryFolder(history.path()));
    }

    ~Shell() override
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (dynamic_cast<EditorWindow*>(window))
                window->close();
        runDeferredDeletes();
    }

    static EditorWindow* shownEditor()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* editor = dynamic_cast<EditorWindow*>(window); editor && editor->isVisible())
                return editor;
        return nullptr;
    }

    static QAction* item(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions())
            if (action->text().section(u'\t', 0, 0) == title)
                return action;
        return nullptr;
    }

    QTemporaryDir history;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    FakeScreenSource source;
    HotkeyCenter hotkeys{std::make_unique<FakeHotkeyGrabber>()};
    AppShell shell{settings, source, hotkeys};
};

} // namespace

TEST_F(Shell, StartingPutsTheIconUpRegistersTheKeysAndCleansTheHistoryHourlyWhenDue)
{
    shell.start();
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    ASSERT_NE(shell.statusMenu(), nullptr);
    EXPECT_EQ(shell.statusMenu()->statusItem().toolTip(), u"Vorlix"_s);
    EXPECT_FALSE(shell.statusMenu()->statusItem().icon().isNull());
    EXPECT_EQ(hotkeys.registrationCount(), settings.get(setting::hotkeys).bindings.size());
    EXPECT_TRUE(settings.get(setting::lastHistoryCleanup).has_value());
    EXPECT_TRUE(shell.cleanupTimer().isActive());
    EXPECT_EQ(shell.cleanupTimer().intervalAsDuration(), std::chrono::seconds(3600));
    EXPECT_FALSE(shell.cleanupTimer().isSingleShot());
    EXPECT_TRUE(shell.updates().timer().isActive());

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime recent = now.addSecs(-3 * 3600);
    settings.set(setting::lastHistoryCleanup, recent);
    shell.cleanupTimerFired(now);
    EXPECT_EQ(settings.get(setting::lastHistoryCleanup), recent);
    settings.set(setting::lastHistoryCleanup, now.addSecs(-25 * 3600));
    shell.cleanupTimerFired(now);
    EXPECT_EQ(settings.get(setting::lastHistoryCleanup), now);
}

TEST_F(Shell, EsciInTheTrayMenuQuitsAndTheHistoryIsCleanedOnceMore)
{
    shell.start();
    QMenu& menu = shell.statusMenu()->menu();
    menu.addAction(u"stale"_s);
    emit menu.aboutToShow(); // built afresh on each opening
    EXPECT_EQ(item(menu, u"stale"_s), nullptr);
    QAction* quit = menu.actions().back();
    EXPECT_EQ(quit->text(), u"Esci\tCtrl+Q"_s);
    const QAction* updates = menu.actions().at(menu.actions().size() - 2);
    EXPECT_EQ(updates->text(), UpdateChecker::appearance(shell.updates().status()).title);

    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    settings.set(setting::lastHistoryCleanup, old);
    quit->trigger();
    QApplication::exec(); // returns once the queued quit arrives
    EXPECT_GT(settings.get(setting::lastHistoryCleanup), old);
}

TEST_F(Shell, ArgumentsOpenTheirFilesInEditorsWithTheMenuBarOrAreRefused)
{
    int beeps = 0;
    const Beeper::Override beeper{[&] { ++beeps; }};
    shell.handleArguments({});
    shell.handleArguments({u"vorlix://capture/nothing"_s});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(shownEditor(), nullptr);

    const QString picture = history.filePath(u"foto.png"_s);
    ASSERT_TRUE(cornerImage(60, 40).save(picture));
    shell.handleArguments({picture});
    EditorWindow* editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->document().model().panels.at(0).pixelSize, (Size{60, 40}));
    QStringList menus;
    for (const QAction* action : editor->menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{u"Vorlix"_s, u"File"_s, u"Modifica"_s, u"Strumenti"_s, u"Immagine"_s, u"Vista"_s,
                                  u"Finestra"_s}));
}

TEST_F(Shell, ThePreviewsModificaOpensItsShotInAnEditor)
{
    CapturedShot shot;
    shot.image = cornerImage(80, 30);
    shot.pngData = pngOf(shot.image);
    shell.preview().show(shot, QDateTime::currentDateTimeUtc());
    ASSERT_NE(shell.preview().panel(), nullptr);
    QPushButton* edit = nullptr;
    for (QPushButton* button : shell.preview().panel()->findChildren<QPushButton*>())
        if (button->text() == u"Modifica"_s)
            edit = button;
    ASSERT_NE(edit, nullptr);
    edit->click();
    EditorWindow* editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->document().model().panels.at(0).pixelSize, (Size{80, 30}));
    EXPECT_FALSE(editor->document().isEdited());
    EXPECT_FALSE(shell.preview().panel() && shell.preview().panel()->isVisible());
}

TEST_F(Shell, TheTrayMenuOffersLeggioWhileAPinIsOpen)
{
    shell.start();
    const auto offersLeggio = [&] {
        shell.statusMenu()->rebuild();
        return item(shell.statusMenu()->menu(), u"Leggio"_s) != nullptr;
    };
    EXPECT_FALSE(offersLeggio());
    EditorHost& editors = shell;
    editors.pin(cornerImage(8, 6), 1.0, u"Scatto"_s);
    EXPECT_TRUE(offersLeggio());
    shell.perform(AppCommand::Kind::closePinnedWindows);
    runDeferredDeletes();
    EXPECT_FALSE(offersLeggio());
}

TEST_F(Shell, TheSettingsWindowEmptiesTheHistoryThroughTheShellAndTheTrayMenuForgetsItsShots)
{
    shell.start();
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    shell.commands().history().add(pngOf(filledImage(4, 3, Qt::red)), entry);
    shell.statusMenu()->rebuild();
    const auto saysNoShots = [&] {
        return item(shell.statusMenu()->menu(), u"    Nessuno scatto recente"_s) != nullptr;
    };
    EXPECT_FALSE(saysNoShots());

    SettingsHost& host = shell;
    EXPECT_EQ(host.historyFolder(), shell.commands().history().directory());
    host.clearHistory();
    EXPECT_TRUE(shell.commands().history().entries().empty());
    EXPECT_TRUE(saysNoShots());

    shell.showSettings();
    EXPECT_TRUE(shell.settingsWindow().window().isVisible());
    shell.settingsWindow().window().close();
}

// The tray menu's items that open a window open it: the last shot and the clipboard's
// picture in editors, the settings, the About box.
TEST_F(Shell, TheTrayMenusItemsOpenWhatTheyName)
{
    shell.start();
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    shell.commands().history().add(pngOf(cornerImage(30, 20)), entry);
    QGuiApplication::clipboard()->setImage(cornerImage(50, 40));
    QMenu& menu = shell.statusMenu()->menu();
    const std::function<QAction*(const QMenu&, const QString&)> find = [&](const QMenu& in, const QString& title) {
        for (QAction* action : in.actions()) {
            if (action->text().section(u'\t', 0, 0) == title)
                return action;
            if (QAction* inner = action->menu() ? find(*action->menu(), title) : nullptr)
                return inner;
        }
        return static_cast<QAction*>(nullptr);
    };
    const auto choose = [&](const QString& title) {
        emit menu.aboutToShow();
        QAction* action = find(menu, title);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->icon().isNull());
        action->trigger();
    };
    const auto openedEditor = [&](Size pixels) {
        EXPECT_TRUE(waitUntil([&] { return shownEditor() != nullptr; }));
        if (EditorWindow* editor = shownEditor()) {
            EXPECT_EQ(editor->document().model().panels.at(0).pixelSize, pixels);
            editor->close();
            runDeferredDeletes();
        }
    };

    choose(u"Riapri l'ultimo scatto"_s);
    openedEditor({30, 20});
    choose(u"Carica dagli appunti"_s);
    openedEditor({50, 40});
    choose(u"Impostazioni…"_s);
    EXPECT_TRUE(waitUntil([&] { return shell.settingsWindow().window().isVisible(); }));
    shell.settingsWindow().window().close();

    QString about;
    QTimer::singleShot(50, [&about] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            about = box->windowTitle();
            box->close();
        }
    });
    choose(u"Informazioni su "_s + AppConfig::name());
    EXPECT_TRUE(waitUntil([&] { return !about.isEmpty(); }));
    EXPECT_EQ(about, u"Informazioni su "_s + AppConfig::name());
    QGuiApplication::clipboard()->clear();
}
