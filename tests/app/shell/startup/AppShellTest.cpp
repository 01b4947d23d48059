// The application shell built as the program builds it, over settings in memory, a fake
// screen and a fake key grabber: the launch, the hourly and final clean-ups, the tray menu
// and its quit and what its items open, and the wiring between its parts (arguments to
// editors, the preview's "Modifica", pins in the tray menu).

#include "app/shell/startup/AppShell.h"

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/settings/SettingsWindowController.h"
#include "app/settings/ShortcutRecorder.h"
#include "app/settings/ShortcutSettingsViewController.h"
#include "app/shell/menus/CommandItem.h"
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

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

// The same day boundary as in the delegate's test: a day back or more is due, less is not, and a
// missing or null date is due.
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
    // The shell is given one 100×50 screen at device pixel ratio 1. Update checks are switched
    // off, and the history goes into a temporary folder, which the shell is expected to accept.
    Shell()
    {
        source.addScreen({.id = 1, .name = "main", .geometry = QRect(0, 0, 100, 50), .devicePixelRatio = 1},
                         cornerImage(100, 50));
        settings.set(setting::checksForUpdates, false);
        EXPECT_TRUE(shell.commands().setHistoryFolder(history.path()));
    }

    // Editor windows are closed and their deferred deletes are run, so that no editor from one
    // test is found by shownEditor in the next.
    ~Shell() override
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (dynamic_cast<EditorWindow*>(window))
                window->close();
        runDeferredDeletes();
    }

    // Returns the first visible EditorWindow among the top-level widgets, or nullptr when none is
    // shown.
    static EditorWindow* shownEditor()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* editor = dynamic_cast<EditorWindow*>(window); editor && editor->isVisible())
                return editor;
        return nullptr;
    }

    // Matches only the text before a tab, so "Esci\tCtrl+Q" is found as "Esci". It looks at the
    // menu's own actions and not into submenus, and returns the first match or nullptr.
    static QAction* item(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions())
            if (action->text().section(u'\t', 0, 0) == title)
                return action;
        return nullptr;
    }

    // Members are constructed in declaration order and destroyed in reverse. `shell` comes last,
    // so it is built after the settings, the screen source and the hot keys it is handed, and it
    // is destroyed before them.
    QTemporaryDir history;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    FakeScreenSource source;
    HotkeyCenter hotkeys{std::make_unique<FakeHotkeyGrabber>()};
    AppShell shell{settings, source, hotkeys, nullptr};
};

} // namespace

TEST_F(Shell, StartingPutsTheIconUpRegistersTheKeysAndCleansTheHistoryHourlyWhenDue)
{
    shell.start();
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    ASSERT_NE(shell.statusMenu(), nullptr);
    EXPECT_EQ(shell.statusMenu()->statusItem().toolTip(), u"Vorlix"_s);
    EXPECT_FALSE(shell.statusMenu()->statusItem().icon().isNull());
    // One registration is expected for each binding in the stored hot-key setting.
    EXPECT_EQ(hotkeys.registrationCount(), settings.get(setting::hotkeys).bindings.size());
    // start() itself records a clean-up time, so a clean-up is expected to run at launch.
    EXPECT_TRUE(settings.get(setting::lastHistoryCleanup).has_value());
    EXPECT_TRUE(shell.cleanupTimer().isActive());
    EXPECT_EQ(shell.cleanupTimer().intervalAsDuration(), std::chrono::seconds(3600));
    EXPECT_FALSE(shell.cleanupTimer().isSingleShot());
    EXPECT_TRUE(shell.updates().timer().isActive());

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime recent = now.addSecs(-3 * 3600);
    settings.set(setting::lastHistoryCleanup, recent);
    // Three hours back is not due, so the stored time stays `recent`. Twenty-five hours back is
    // due, so the clean-up runs and stores exactly the `now` passed in.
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
    // The item just above Esci carries the update checker's current title.
    const QAction* updates = menu.actions().at(menu.actions().size() - 2);
    EXPECT_EQ(updates->text(), UpdateChecker::appearance(shell.updates().status()).title);

    // A clean-up three days old is due, so quitting runs it and the stored time moves past `old`.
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
    // An empty list does nothing. An unknown vorlix URL beeps and opens no editor. The single beep
    // counted covers both calls, which shows the empty list did not beep.
    shell.handleArguments({});
    shell.handleArguments({u"vorlix://capture/nothing"_s});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(shownEditor(), nullptr);

    const QString picture = history.filePath(u"foto.png"_s);
    ASSERT_TRUE(cornerImage(60, 40).save(picture));
    shell.handleArguments({picture});
    EditorWindow* editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    // The editor's first panel takes the picture's 60×40 pixel size.
    EXPECT_EQ(editor->document().model().panels.at(0).pixelSize, (Size{60, 40}));
    QStringList menus;
    for (const QAction* action : editor->menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{u"Vorlix"_s, u"File"_s, u"Modifica"_s, u"Strumenti"_s, u"Immagine"_s, u"Vista"_s,
                                  u"Finestra"_s}));
}

TEST_F(Shell, ThePreviewsModificaOpensItsShotInAnEditor)
{
    // The shot carries both the image and its PNG bytes, and the preview shows it with the current
    // time.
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
    // An editor opened from the preview starts unedited, and the preview panel is either gone or
    // hidden.
    EXPECT_FALSE(editor->document().isEdited());
    EXPECT_FALSE(shell.preview().panel() && shell.preview().panel()->isVisible());
}

TEST_F(Shell, TheTrayMenuOffersLeggioWhileAPinIsOpen)
{
    shell.start();
    // The menu is rebuilt explicitly before each look, since there is no opening to trigger the
    // rebuild.
    const auto offersLeggio = [&] {
        shell.statusMenu()->rebuild();
        return item(shell.statusMenu()->menu(), u"Leggio"_s) != nullptr;
    };
    EXPECT_FALSE(offersLeggio());
    EditorHost& editors = shell;
    // The pin goes through the EditorHost interface with a picture that is already available, so
    // "Leggio" appears without waiting.
    editors.pin(QSize(8, 6), 1.0, u"Scatto"_s,
                QtFuture::makeReadyFuture(std::optional(PinnedPicture{cornerImage(8, 6), std::nullopt})));
    EXPECT_TRUE(offersLeggio());
    shell.perform(AppCommand::Kind::closePinnedWindows);
    // Closing the pins deletes them later, so the deferred deletes must run before the menu stops
    // offering "Leggio".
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
    // The leading spaces are part of the item's text, and item() compares that text exactly.
    const auto saysNoShots = [&] {
        return item(shell.statusMenu()->menu(), u"    Nessuno scatto recente"_s) != nullptr;
    };
    EXPECT_FALSE(saysNoShots());

    // The history is emptied through the SettingsHost interface the shell implements, and the tray
    // menu is expected to follow at once.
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
    // A std::function lets the lambda call itself to search submenus. It compares the text before
    // a tab, as item() does.
    const std::function<QAction*(const QMenu&, const QString&)> find = [&](const QMenu& in, const QString& title) {
        for (QAction* action : in.actions()) {
            if (action->text().section(u'\t', 0, 0) == title)
                return action;
            if (QAction* inner = action->menu() ? find(*action->menu(), title) : nullptr)
                return inner;
        }
        return static_cast<QAction*>(nullptr);
    };
    // Each choice reopens the menu, then requires the item to exist, to be enabled and to have an
    // icon before it is triggered.
    const auto choose = [&](const QString& title) {
        emit menu.aboutToShow();
        QAction* action = find(menu, title);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->icon().isNull());
        action->trigger();
    };
    // Waits for an editor, checks its first panel's size, then closes and deletes it so that the
    // next choice finds a new editor.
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
    // Scheduled before the item is chosen, so it can run while the About box holds its own event
    // loop. It reads the active modal widget's title and closes the box.
    QTimer::singleShot(50, [&about] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            about = box->windowTitle();
            box->close();
        }
    });
    choose(u"Informazioni su "_s + AppConfig::name());
    EXPECT_TRUE(waitUntil([&] { return !about.isEmpty(); }));
    EXPECT_EQ(about, u"Informazioni su "_s + AppConfig::name());
    // The clipboard is cleared so the 50×40 picture does not carry over into later tests.
    QGuiApplication::clipboard()->clear();
}

// Each capability a session may lack, taken away in turn from the screens the shell is built
// on: the tray menu, an editor's add menu, the hot keys' page and the captures ask for it,
// and where it is missing say the session's reason. A new capability does not compile here
// (the switch below) until what it changes is named, and fails here, named, while lacking
// it changes nothing: no command's row `needs` it and no capture its case tries is refused
// or taken otherwise without it.
TEST_F(Shell, EachCapabilityTheSessionLacksIsAskedForWhereItMatters)
{
    shell.start();
    const QString picture = history.filePath(u"foto.png"_s);
    ASSERT_TRUE(cornerImage(60, 40).save(picture));
    shell.handleArguments({picture});
    EditorWindow* editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    QMenu& tray = shell.statusMenu()->menu();
    // Flattens the tray menu into its leaf actions, descending into every submenu.
    const std::function<void(const QMenu&, std::vector<QAction*>&)> itemsOf = [&](const QMenu& menu,
                                                                                  std::vector<QAction*>& items) {
        for (QAction* action : menu.actions())
            action->menu() ? itemsOf(*action->menu(), items) : items.push_back(action);
    };
    // For each row in turn, the screen source offers every capability except the row's one, and
    // gives `why` as the reason.
    for (const ScreenCapabilityRow& lacking : screenCapabilityRows) {
        SCOPED_TRACE(lacking.name);
        const QString why = u"Questa sessione non lo permette: "_s + QString::fromLatin1(lacking.name);
        source.setCapabilities(ScreenCapabilities().without(lacking.capability, why));
        // The captures of the case below that are refused, or taken otherwise, without it.
        int capturesAsking = 0;
        // Returns the error message of an outcome, or an empty string when the outcome is not a
        // CaptureError. It counts only the refusals that give exactly this row's reason.
        const auto failure = [&](const auto& outcome) {
            const CaptureError* error = std::get_if<CaptureError>(&outcome);
            const QString message = error ? error->message : QString();
            capturesAsking += message == why;
            return message;
        };

        // The tray: each item whose command needs it is disabled and says why; no other does.
        emit tray.aboutToShow();
        std::vector<QAction*> items;
        itemsOf(tray, items);
        int trayItems = 0;
        int editorItems = 0;
        // An item counts as needing the capability when the command it carries names it in
        // `needs`. Exactly those items are disabled and show `why` as their tool tip.
        for (QAction* item : items) {
            const std::optional<AppCommand> command = carriedCommand(*item);
            const bool needs = command && row(command->kind).needs == lacking.capability;
            SCOPED_TRACE(item->text().toStdString());
            if (needs) {
                EXPECT_FALSE(item->isEnabled());
                ++trayItems;
            }
            EXPECT_EQ(item->toolTip() == why, needs);
        }
        // The editor's add menu, the same for its commands.
        editor->commands().showAddMenu(editor->canvas().viewport());
        for (QAction* item : editor->commands().lastMenu()->actions()) {
            for (const EditorCommandRow& command : editorCommands::rows) {
                // Add-menu items are matched to command rows by title, so an item is checked only
                // when its text equals the title of a command needing the capability.
                if (command.needs == lacking.capability && item->text() == commandTitle(command.command)) {
                    EXPECT_FALSE(item->isEnabled());
                    EXPECT_EQ(item->toolTip(), why);
                    ++editorItems;
                }
            }
        }
        editor->commands().lastMenu()->close();
        // The hot keys' page, built afresh.
        SettingsWindowController settingsWindow(settings, shell);
        ShortcutSettingsViewController* keys = nullptr;
        for (const SettingsWindowController::Tab& tab : settingsWindow.tabs())
            if (auto* page = dynamic_cast<ShortcutSettingsViewController*>(tab.page))
                keys = page;
        ASSERT_NE(keys, nullptr);
        keys->viewWillAppear();
        int keysAsking = 0;
        for (const auto& [action, text] : EnumTexts<HotkeyAction>::table) {
            SCOPED_TRACE(text);
            // Without global hot keys every recorder is disabled. Otherwise only the recorders
            // whose command needs the missing capability are disabled.
            const bool unavailable = lacking.capability == ScreenCapability::globalHotkeys ||
                                     row(commandFor(action).kind).needs == lacking.capability;
            EXPECT_EQ(keys->recorder(action)->isEnabled(), !unavailable);
            EXPECT_EQ(keys->recorder(action)->toolTip(), unavailable ? why : QString());
            keysAsking += !keys->recorder(action)->isEnabled();
        }

        CaptureService& captures = shell.captureService();
        switch (lacking.capability) {
        case ScreenCapability::windowCapture:
            EXPECT_EQ(trayItems, 2); // a window, the active window
            EXPECT_EQ(editorItems, 1);
            EXPECT_EQ(failure(QCoro::waitFor(captures.captureActiveWindow())), why);
            EXPECT_EQ(failure(QCoro::waitFor(captures.captureWithOverlay(SelectionMode::window()))), why);
            break;
        case ScreenCapability::scrolling:
            EXPECT_EQ(trayItems, 1);
            EXPECT_EQ(failure(QCoro::waitFor(captures.captureScrolling())), why);
            break;
        case ScreenCapability::liveGrabs: {
            // The screen comes with all others at once, asked for, never grabbed.
            source.setDesktopPicture(cornerImage(100, 50));
            const int grabs = source.grabCount();
            const CaptureOutcome shot = QCoro::waitFor(captures.captureFullScreen());
            ASSERT_TRUE(std::holds_alternative<std::optional<CapturedShot>>(shot)) << failure(shot).toStdString();
            EXPECT_EQ(std::get<std::optional<CapturedShot>>(shot)->image, cornerImage(100, 50));
            EXPECT_EQ(source.desktopPictureCount(), 1);
            EXPECT_EQ(source.grabCount(), grabs);
            // No screens are recorded as shown for this capture.
            EXPECT_EQ(captures.screensShown(), std::nullopt);
            // This case counts as asking only when the picture was taken once and no grab
            // happened.
            capturesAsking += source.desktopPictureCount() == 1 && source.grabCount() == grabs;
            break;
        }
        case ScreenCapability::globalHotkeys: {
            // No hot key is shown where none is heard, and none can be brought back.
            EXPECT_EQ(item(tray, u"Cattura area"_s)->text(), u"Cattura area"_s);
            EXPECT_FALSE(keys->restoreButton()->isEnabled());
            // A program started in such a session grabs none of its keys, nor when the
            // shortcuts' page registers them again.
            auto* grabber = new FakeHotkeyGrabber;
            HotkeyCenter deaf{std::unique_ptr<HotkeyGrabber>(grabber), source.capabilities()};
            AppShell started{settings, source, deaf, nullptr};
            started.start();
            EXPECT_TRUE(started.applyHotkeys().empty());
            EXPECT_EQ(grabber->grabCount(), 0u);
            break;
        }
        }
        // At least one place must react to the missing capability; otherwise the message names
        // where to declare it.
        EXPECT_GT(trayItems + editorItems + keysAsking + capturesAsking, 0)
            << lacking.name
            << ": lacking it changes nothing here. Say in the rows of the commands that need it (`needs`, "
               "src/app/support/AppCommand.h, src/app/editor/tools/EditorCommand.h), or have the capture service "
               "ask for it (src/app/capture/CaptureService.cpp) and its case above try the captures it changes";
        // No capture may be left running before the next row.
        EXPECT_FALSE(captures.isCapturing());
    }
    // Restores the full set of capabilities for whatever runs after this test.
    source.setCapabilities({});
}
