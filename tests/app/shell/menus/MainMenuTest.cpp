// The editor windows' menu bar: its keys through a real window, its pictures and what its
// items open, what it offers without an editor, the recent submenus and the About window's
// build line.

#include "app/shell/menus/MainMenu.h"
#include "app/shell/menus/StatusMenu.h"

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/document/PageFormatDialog.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/PropertyColumn.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/editor/window/GuideExportDialog.h"
#include "app/editor/window/ImageExportPanel.h"
#include "app/shell/commands/RecentProjects.h"
#include "app/shell/menus/CommandItem.h"
#include "app/support/AppConfig.h"
#include "app/support/DefaultsStore.h"
#include "app/support/EditorSettings.h"
#include "app/support/MenuItems.h"
#include "app/support/Settings.h"
#include "core/model/EnumerationTable.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/RecordingMenuHost.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

struct MainMenuTest : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingMenuHost host;
    RecordingEditorHost editorHost{settings};
    int pathsChosen = 0;
    std::optional<QString> chosenPath; // where "save as" puts the project; none: cancelled
    std::unique_ptr<EditorWindow> window;

    static QImage picture(QColor colour)
    {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    EditorWindow& openEditor()
    {
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(test::admitted(pngOf(picture(Qt::darkCyan))), u"png"_s, 1.0, u"Aggiungi immagine"_s);
        window = std::make_unique<EditorWindow>(std::move(document), settings, editorHost,
                                                [this](ProjectDocument&, auto done) {
                                                    ++pathsChosen;
                                                    done(chosenPath);
                                                });
        window->setMenuBar(MainMenu::build(*window, window.get(), host, settings));
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    // The items a person can reach in `menu` and its submenus: a hidden item, or any item of
    // a hidden submenu, is no item.
    static void addShownItems(const QMenu& menu, std::vector<QAction*>& items)
    {
        for (QAction* action : menu.actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            if (action->menu())
                addShownItems(*action->menu(), items);
            else
                items.push_back(action);
        }
    }

    // The items a person can reach in the bar's shown menus.
    static std::vector<QAction*> items(const QMenuBar& bar)
    {
        std::vector<QAction*> all;
        for (QAction* menu : bar.actions())
            if (menu->isVisible() && menu->menu())
                addShownItems(*menu->menu(), all);
        return all;
    }

    static QAction* item(const QMenuBar& bar, const QString& title)
    {
        for (QAction* action : items(bar))
            if (action->text().section(u'\t', 0, 0) == title)
                return action;
        return nullptr;
    }

    static void press(QWidget& window, const QKeySequence& key)
    {
        QTest::keyClick(&window, key[0].key(), key[0].keyboardModifiers());
        QCoreApplication::processEvents();
    }
};

// The keys of the editor's commands are the window's, those of the application and the
// window the bar's own: each key shown beside an item is held by exactly one action, which
// runs that item's command.
TEST_F(MainMenuTest, EveryKeyShownIsOneActionsAndRunsItsItem)
{
    EditorWindow& editor = openEditor();
    const QMenuBar& bar = *editor.menuBar();

    std::map<QString, QAction*> holders;
    std::vector<QAction*> actions = items(bar);
    for (QAction* own : editor.actions())
        actions.push_back(own);
    for (QAction* action : actions)
        for (const QKeySequence& key : action->shortcuts())
            EXPECT_TRUE(holders.emplace(menuKeyText(key), action).second) << key.toString().toStdString();

    std::vector<std::pair<QAction*, QAction*>> shown; // item, the action its key triggers
    for (QAction* item : items(bar)) {
        const QString key = item->text().section(u'\t', 1);
        // A tool's letter goes to the canvas.
        if (key.isEmpty() || EditorCommands::commandOf(*item) == EditorCommand::selectTool)
            continue;
        SCOPED_TRACE(item->text().toStdString());
        const auto holder = holders.find(key);
        ASSERT_NE(holder, holders.end());
        const std::optional<EditorCommand> command = EditorCommands::commandOf(*item);
        EXPECT_TRUE(holder->second == item || (command && EditorCommands::commandOf(*holder->second) == command));
        shown.emplace_back(item, holder->second);
    }
    EXPECT_GE(shown.size(), 28u);
    // Every command with keys has its item in the bar.
    for (QAction* own : editor.actions()) {
        if (own->shortcuts().isEmpty())
            continue;
        EXPECT_TRUE(std::ranges::any_of(shown, [&](const auto& pair) { return pair.second == own; }))
            << own->text().toStdString() << ": its keys work in the window, yet no item of the menu bar shows them";
    }

    // Each key, pressed in the window, triggers its action and nothing else.
    QList<QAction*> fired;
    for (QAction* action : actions) {
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, [&fired, action] { fired << action; });
    }
    for (const auto& [item, holder] : shown) {
        SCOPED_TRACE(item->text().toStdString());
        fired.clear();
        press(editor, holder->shortcut());
        EXPECT_EQ(fired, QList<QAction*>{holder});
    }
    // The desktop's usual second keys for redo and close run them too.
    for (const auto& [key, command] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Y), EditorCommand::redo},
                                       std::pair{QKeySequence(Qt::CTRL | Qt::Key_F4), EditorCommand::closeWindow}}) {
        SCOPED_TRACE(key.toString().toStdString());
        fired.clear();
        press(editor, key);
        ASSERT_EQ(fired.size(), 1);
        EXPECT_EQ(EditorCommands::commandOf(*fired.front()), command);
    }
    EXPECT_EQ(item(bar, u"Salva progetto con nome…"_s)->text(), u"Salva progetto con nome…\tCtrl+Maiusc+S"_s);
    EXPECT_EQ(item(bar, u"Aggiungi nuovo scatto…"_s)->text(), u"Aggiungi nuovo scatto…\tCtrl+Alt+2"_s);
    EXPECT_EQ(item(bar, u"Mostra i righelli"_s)->text(), u"Mostra i righelli\tCtrl+Super+R"_s);
}

// Every item shows the picture its title has, but the update item, the spacings and the
// lists of projects and windows; the items that open something open it; the history's items
// are offered only with a step to take, and name it.
TEST_F(MainMenuTest, EveryItemShowsItsPictureAndOpensWhatItSays)
{
    QTemporaryDir folder;
    EditorWindow& editor = openEditor();
    QMenuBar& bar = *editor.menuBar();
    for (QMenu* menu : bar.findChildren<QMenu*>())
        emit menu->aboutToShow();
    const std::function<void(const QMenu&)> pictured = [&](const QMenu& menu) {
        for (const QAction* action : menu.actions()) {
            const QString title = action->text().section(u'\t', 0, 0);
            if (action->isSeparator() || title == u"Aggiornato"_s || title.endsWith(u" punti"_s) ||
                title == u"Cancella menu"_s || title == u"Nessuno scatto"_s ||
                title == editor.windowTitle().remove(u"[*]"_s))
                continue;
            EXPECT_FALSE(action->icon().isNull()) << title.toStdString();
            if (action->menu())
                pictured(*action->menu());
        }
    };
    for (const QAction* top : bar.actions())
        pictured(*top->menu());

    // Each item that opens something, and what it opens.
    const auto shown = []<class Window>() -> QWidget* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && dynamic_cast<Window*>(widget))
                return widget;
        return nullptr;
    };
    const auto choose = [&](const QString& title) {
        QAction* action = item(bar, title);
        EXPECT_NE(action, nullptr) << title.toStdString();
        if (action) {
            EXPECT_TRUE(action->isEnabled()) << title.toStdString();
            action->trigger();
        }
        QCoreApplication::processEvents();
    };
    struct Dialog {
        QString item;
        std::function<QWidget*()> shown;
    };
    const Dialog dialogs[] = {
        {u"Esporta immagine…"_s, [&] { return shown.operator()<ImageExportPanel>(); }},
        {u"Esporta come guida…"_s, [&] { return shown.operator()<GuideExportDialog>(); }},
        {u"Formato di stampa…"_s, [&] { return shown.operator()<PageFormatDialog>(); }},
        {u"Stampa…"_s, [&] { return shown.operator()<QPrintDialog>(); }},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.item.toStdString());
        choose(d.item);
        QWidget* dialog = d.shown();
        ASSERT_NE(dialog, nullptr);
        dialog->close();
        QCoreApplication::processEvents();
    }

    choose(u"Sfondo e cornice…"_s);
    EXPECT_TRUE(editor.column().popover()->isVisible());
    EXPECT_EQ(editor.propertyBar().content(), BarContent(barcontent::Document{}));
    editor.column().popover()->hide();

    choose(u"Condividi…"_s);
    QWidget* share = shown.operator()<QMenu>();
    ASSERT_NE(share, nullptr);
    share->close();

    const QString added = folder.filePath(u"aggiunta.png"_s);
    QFile file(added);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngOf(picture(Qt::yellow)));
    file.close();
    editorHost.imagesToAdd = {added};
    choose(u"Aggiungi immagine…"_s);
    EXPECT_EQ(editor.document().model().panels.size(), 2u);
    choose(u"Aggiungi nuovo scatto…"_s);
    EXPECT_EQ(editorHost.areaCaptures, 1);
    choose(u"Metti sul leggio"_s);
    EXPECT_EQ(editorHost.pinned.size(), 1u);
    choose(u"Apri…"_s);
    choose(u"Impostazioni…"_s);
    EXPECT_TRUE(waitUntil([&] { return host.performed.size() == 2; }));
    EXPECT_EQ(host.performed, (std::vector<AppCommand>{AppCommand::Kind::openProject, AppCommand::Kind::openSettings}));

    QString about;
    QTimer::singleShot(0, [&about] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            about = box->windowTitle();
            box->close();
        }
    });
    choose(u"Informazioni su "_s + AppConfig::name());
    EXPECT_EQ(about, u"Informazioni su "_s + AppConfig::name());

    // The history's items, as the menu shows them on opening.
    QMenu& edit = *bar.findChild<QMenu*>(u"Modifica"_s);
    const auto history = [&] {
        emit edit.aboutToShow();
        return std::pair{edit.actions()[0], edit.actions()[1]};
    };
    editor.document().resetHistory();
    auto [undo, redo] = history();
    EXPECT_EQ(undo->text(), u"Annulla\tCtrl+Z"_s);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_FALSE(undo->icon().isNull());
    EXPECT_FALSE(redo->icon().isNull());
    choose(u"Ruota a destra"_s);
    std::tie(undo, redo) = history();
    EXPECT_EQ(undo->text(), u"Annulla Ruota a destra\tCtrl+Z"_s);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    std::tie(undo, redo) = history();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), u"Ripeti Ruota a destra\tCtrl+Maiusc+Z"_s);
    EXPECT_TRUE(redo->isEnabled());
}

TEST_F(MainMenuTest, KeysActOnTheEditorOrThroughTheHost)
{
    EditorWindow& editor = openEditor();

    editor.document().change(u"Cambia ombra"_s, [](DocumentModel& m) { m.panelShadow = !m.panelShadow; });
    const bool edited = editor.document().model().panelShadow;
    press(editor, QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_NE(editor.document().model().panelShadow, edited);
    press(editor, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(editor.document().model().panelShadow, edited);

    editor.setZoom(2);
    press(editor, QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_DOUBLE_EQ(editor.canvas().magnification(), 1.0);
    press(editor, QKeySequence(Qt::CTRL | Qt::Key_Plus));
    EXPECT_GT(editor.canvas().magnification(), 1.0);

    press(editor, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(pathsChosen, 1);
    press(editor, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    EXPECT_EQ(editor.document().editor().history().undoActionName(), u"Ruota a destra"_s);
    const bool rulers = settings.get(setting::showRulers);
    press(editor, QKeySequence(Qt::CTRL | Qt::META | Qt::Key_R));
    EXPECT_NE(settings.get(setting::showRulers), rulers);
    press(editor, QKeySequence(Qt::CTRL | Qt::Key_O));
    press(editor, QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(host.performed, std::vector<AppCommand>{AppCommand::Kind::openProject});
    EXPECT_EQ(host.quits, 1);

    // The tool items choose their tool; spacing items carry their points.
    item(*editor.menuBar(), u"Freccia"_s)->trigger();
    EXPECT_EQ(editor.canvas().canvas().tool(), Tool::arrow);
    item(*editor.menuBar(), u"48 punti"_s)->trigger();
    EXPECT_EQ(editor.document().model().layout.spacing, 48);
    for (QMenu* menu : editor.menuBar()->findChildren<QMenu*>())
        emit menu->aboutToShow();
    EXPECT_TRUE(item(*editor.menuBar(), u"48 punti"_s)->isChecked());
}

TEST_F(MainMenuTest, WithoutAnEditorOnlyTheApplicationsItemsAreOffered)
{
    QMainWindow plain;
    QMenuBar* bar = MainMenu::build(plain, nullptr, host, settings);
    plain.setMenuBar(bar);
    for (QMenu* menu : bar->findChildren<QMenu*>())
        emit menu->aboutToShow();

    const QStringList offered{u"Informazioni su "_s + AppConfig::name(),
                              u"Aggiornato"_s,
                              u"Impostazioni…"_s,
                              u"Nascondi "_s + AppConfig::name(),
                              u"Esci da "_s + AppConfig::name(),
                              u"Cattura area"_s,
                              u"Cattura schermo intero"_s,
                              u"Apri…"_s,
                              u"Chiudi"_s,
                              u"Cancella menu"_s, // enabled only with recent projects
                              u"Mostra i nomi sotto le icone"_s,
                              u"Contrai"_s,
                              u"Ridimensiona"_s,
                              u"Porta tutto in primo piano"_s};
    int disabled = 0;
    for (const QAction* action : items(*bar)) {
        const QString title = action->text().section(u'\t', 0, 0);
        if (title == u"Cancella menu"_s)
            continue;
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(action->isEnabled(), offered.contains(title));
        disabled += !action->isEnabled();
    }
    EXPECT_GT(disabled, 50);

    // The application menu in its order; items show the pictures declared with them, tools their own.
    QStringList applicationMenu;
    for (const QAction* action : bar->actions().first()->menu()->actions())
        applicationMenu << (action->isSeparator() ? u"-"_s : action->text().section(u'\t', 0, 0));
    EXPECT_EQ(applicationMenu,
              (QStringList{offered[0], offered[1], u"-"_s, offered[2], u"-"_s, offered[3], u"-"_s, offered[4]}));
    EXPECT_FALSE(item(*bar, u"Cattura area"_s)->icon().isNull());
    EXPECT_FALSE(item(*bar, u"Copia immagine"_s)->icon().isNull());
    EXPECT_EQ(item(*bar, u"Freccia"_s)->text(), u"Freccia\tA"_s);

    // The labels item is checked as the setting says, and flips it through its command.
    QAction* labels = item(*bar, u"Mostra i nomi sotto le icone"_s);
    EXPECT_TRUE(labels->isChecked());
    settings.set(setting::toolbarShowsLabels, false);
    for (QMenu* menu : bar->findChildren<QMenu*>())
        emit menu->aboutToShow();
    EXPECT_FALSE(labels->isChecked());
    EXPECT_EQ(carriedCommand(*labels), AppCommand(AppCommand::Kind::toggleToolbarLabels));
    EXPECT_FALSE(item(*bar, u"Freccia"_s)->icon().isNull());
}

TEST_F(MainMenuTest, RecentProjectsOpenWhatTheyName)
{
    const QStringList& opened = host.openedProjects;
    QMenu menu;

    MainMenu::fillRecentProjects(menu, host, settings);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), u"Cancella menu"_s);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());

    const QStringList projects{u"/progetti/Guida.vorlix"_s, u"/progetti/bozza.v2.vorlix"_s};
    settings.set(setting::recentProjects, projects);
    MainMenu::fillRecentProjects(menu, host, settings);
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << (action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(titles, (QStringList{u"Guida"_s, u"bozza.v2"_s, u"-"_s, u"Cancella menu"_s}));
    menu.actions()[1]->trigger();
    EXPECT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{projects[1]});
    menu.actions()[3]->trigger();
    EXPECT_TRUE(settings.get(setting::recentProjects).isEmpty());
}

TEST_F(MainMenuTest, AProjectSavedUnderANameBecomesTheNewestRecentOne)
{
    QTemporaryDir folder;
    EditorWindow& editor = openEditor();
    RecentProjects::note(settings, u"/progetti/vecchio.vorlix"_s);
    chosenPath = folder.filePath(u"Nuovo.vorlix"_s);
    press(editor, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    ASSERT_TRUE(waitUntil([&] { return editor.document().filePath() == chosenPath; }));
    EXPECT_EQ(settings.get(setting::recentProjects), (QStringList{*chosenPath, u"/progetti/vecchio.vorlix"_s}));
}

TEST_F(MainMenuTest, RecentShotsAreTheNewestTwelveAndAddTheirFile)
{
    EditorWindow& editor = openEditor();
    QTemporaryDir folder;
    std::vector<HistoryEntry> history;
    for (int i = 0; i < 30; ++i) {
        HistoryEntry entry;
        entry.id = QUuid::createUuid();
        entry.date = QDateTime(QDate(2026, 12, 9), QTime(14, 5).addSecs(-60 * i), Qt::UTC);
        entry.fileURL = folder.filePath(u"shot%1.png"_s.arg(i));
        QFile file(*entry.fileURL);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(picture(Qt::darkRed)));
        history.push_back(entry);
    }
    host.shots = history;
    host.thumbnails = [](const HistoryEntry&, int size) { return picture(Qt::red).scaled(size, size / 2); };
    QMenu menu;

    MainMenu::fillRecentShots(menu, host, &editor);
    EXPECT_EQ(host.shotsLimitAsked, 12);
    ASSERT_EQ(menu.actions().size(), 12);
    EXPECT_EQ(menu.actions()[0]->text(), u"9 dic, 14:05"_s);
    EXPECT_EQ(menu.actions()[1]->text(), u"9 dic, 14:04"_s);
    EXPECT_FALSE(menu.actions()[0]->icon().isNull());

    const std::size_t panels = editor.document().model().panels.size();
    menu.actions()[2]->trigger();
    EXPECT_EQ(editor.document().model().panels.size(), panels + 1);

    host.shots.clear();
    MainMenu::fillRecentShots(menu, host, &editor);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), u"Nessuno scatto"_s);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
}

TEST(MainMenuAboutTest, TheBuildLineNamesTheDateOnlyWhenThereIsOne)
{
    const QLocale italian(u"it_IT"_s);
    EXPECT_EQ(MainMenu::buildLine(u"42"_s, QDateTime(QDate(2026, 12, 9), QTime(14, 5), Qt::UTC), italian),
              u"build 42 - 09/12/2026 ore 14:05"_s);
    EXPECT_EQ(MainMenu::buildLine(u"42"_s, std::nullopt, italian), u"build 42"_s);
}

} // namespace

// Every editor command is a shown item of the editor's menu bar, or one of the few reached
// only from the editor's own bar or keys, listed here: a command added with neither, or
// whose only item is hidden, fails here instead of being reachable nowhere.
TEST_F(MainMenuTest, EveryEditorCommandIsAMenuItemOrListedAsReachedElsewhere)
{
    EditorWindow& editor = openEditor();
    std::set<EditorCommand> inMenus;
    for (QAction* item : items(*editor.menuBar()))
        if (const std::optional<EditorCommand> command = EditorCommands::commandOf(*item))
            inMenus.insert(*command);
    // The items of the "Aggiungi" menu of the editor's bar.
    const std::set<EditorCommand> reachedElsewhere{EditorCommand::addRecentShot, EditorCommand::addWindowCapture,
                                                   EditorCommand::addFromClipboard};
    for (const EditorCommand command : allEnumerators<EditorCommand>())
        EXPECT_TRUE(inMenus.contains(command) != reachedElsewhere.contains(command))
            << testing::PrintToString(command)
            << (inMenus.contains(command) ? ": in a menu, yet listed as reached elsewhere"
                                          : ": give it an item in the menu bar (src/app/shell/menus/MainMenu.cpp), "
                                            "or list it here");
}

// Every app command is an item a person can use in the tray menu (StatusMenu.cpp) or the
// menu bar (MainMenu.cpp), both built with all they can offer (recent shots, pins, the last
// area, a picture on the clipboard), or one of the few reached only by a hot key or a
// "vorlix:" link, listed here: a command added with neither, or whose only item is hidden or
// disabled, fails here instead of being reachable only by a link. An item may be disabled
// only where its row says the session does it (it `needs` what the session lacks), which a
// session with every capability and one with none both show.
TEST_F(MainMenuTest, EveryAppCommandIsAMenuItemOrListedAsReachedElsewhere)
{
    HistoryEntry shot;
    shot.id = QUuid::createUuid();
    shot.date = QDateTime::currentDateTime();
    host.shots = {shot};
    host.pinnedImages = true;
    host.lastArea = true;
    QGuiApplication::clipboard()->setImage(picture(Qt::darkCyan));
    ScreenCapabilities none;
    for (const ScreenCapability capability : allEnumerators<ScreenCapability>())
        none = none.without(capability, u"Non in questa sessione."_s);

    for (const ScreenCapabilities& session : {ScreenCapabilities(), none}) {
        SCOPED_TRACE(session == none ? "a session without any capability" : "a session with every capability");
        host.screens.setCapabilities(session);
        StatusMenu tray(settings, host);
        tray.rebuild();
        QMainWindow plain;
        plain.setMenuBar(MainMenu::build(plain, nullptr, host, settings));
        std::vector<QAction*> shown = items(*plain.menuBar());
        addShownItems(tray.menu(), shown);
        std::set<AppCommand::Kind> inMenus;
        for (const QAction* item : shown)
            if (const std::optional<AppCommand> command = carriedCommand(*item)) {
                const std::optional<ScreenCapability> needs = row(command->kind).needs;
                if (item->isEnabled() || (needs && !session.has(*needs)))
                    inMenus.insert(command->kind);
            }

        // None today.
        const std::set<AppCommand::Kind> reachedElsewhere{};
        for (const AppCommand::Kind command : allEnumerators<AppCommand::Kind>())
            EXPECT_TRUE(inMenus.contains(command) != reachedElsewhere.contains(command))
                << testing::PrintToString(command)
                << (inMenus.contains(command)
                        ? ": in a menu, yet listed as reached elsewhere"
                        : ": give it an item in the tray menu (src/app/shell/menus/StatusMenu.cpp) or the menu bar "
                          "(src/app/shell/menus/MainMenu.cpp), shown and enabled unless its row (AppCommand.h) "
                          "says the session disables it, or list it here");
    }
    QGuiApplication::clipboard()->clear();
}

// "Formato di stampa…" asks for the paper and margins without a word on the terminal (Qt's
// page setup dialog complains there about every printer but the system's, such as the PDF
// printer of a computer without printers); the next "Stampa…" prints on that format.
TEST_F(MainMenuTest, ThePageFormatAskedForIsTheNextPrintsAndNothingIsSaidOnTheTerminal)
{
    EditorWindow& editor = openEditor();
    const QMenuBar& bar = *editor.menuBar();
    const auto shown = []<class Window>() -> Window* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<Window*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    };

    static QStringList said;
    said.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { said << text; });
    item(bar, u"Formato di stampa…"_s)->trigger();
    QCoreApplication::processEvents();
    qInstallMessageHandler(before);
    // What the offscreen platform of the tests says of itself is not the dialog's.
    said.removeIf([](const QString& text) { return text.startsWith(u"This plugin does not support"_s); });
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();

    auto* format = shown.operator()<PageFormatDialog>();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->windowTitle(), u"Formato di stampa"_s);
    format->paperField().setCurrentIndex(format->paperField().findText(u"A5 (148 × 210 mm)"_s));
    for (const auto side : {PageFormatDialog::Side::top, PageFormatDialog::Side::bottom, PageFormatDialog::Side::left,
                            PageFormatDialog::Side::right})
        format->marginField(side).setValue(side == PageFormatDialog::Side::left ? 25 : 12.5);
    QPushButton* confirm = nullptr;
    for (QPushButton* button : format->findChildren<QPushButton*>())
        if (button->text() == u"OK"_s)
            confirm = button;
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return shown.operator()<PageFormatDialog>() == nullptr; }));

    item(bar, u"Stampa…"_s)->trigger();
    QCoreApplication::processEvents();
    auto* print = shown.operator()<QPrintDialog>();
    ASSERT_NE(print, nullptr);
    const QPageLayout layout = print->printer()->pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(25, 12.5, 12.5, 12.5));
    print->close();
    QCoreApplication::processEvents();

    // Asked again, the dialog starts from the format kept.
    item(bar, u"Formato di stampa…"_s)->trigger();
    QCoreApplication::processEvents();
    format = shown.operator()<PageFormatDialog>();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_DOUBLE_EQ(format->marginField(PageFormatDialog::Side::left).value(), 25);
    format->close();
    QCoreApplication::processEvents();
}
