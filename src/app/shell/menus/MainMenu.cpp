/*
 * Builds a window's menu bar, fills the recent-project and recent-shot submenus, and shows the
 * About box. `build` makes a temporary Builder whose seven menu methods add items in bar order
 * through `add` (the item's own key and callback), `command` (an editor command, disabled without
 * an editor) or `appCommand` (an application command run through the host). Once the menus exist,
 * `build` hooks each menu's aboutToShow to refresh the editor's items, and keeps the recent
 * projects in step with the document's path. The recent-project and recent-shot submenus and the
 * window list of "Finestra" are rebuilt each time their menu is about to show.
 */
#include "app/shell/menus/MainMenu.h"

#include "app/editor/tools/Tool.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/shell/commands/RecentProjects.h"
#include "app/shell/menus/CommandItem.h"
#include "app/shell/menus/MenuHost.h"
#include "app/support/Alerts.h"
#include "app/support/AppConfig.h"
#include "app/support/EditorSettings.h"
#include "app/support/MenuItems.h"
#include "app/support/Settings.h"
#include "app/support/Termination.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <variant>

using namespace Qt::StringLiterals;

namespace vorlix::MainMenu {

namespace {

// Builds one window's bar. Items of the editor's commands are made and refreshed by the
// editor, whose window holds their keys; the bar's other items carry their own keys.
class Builder {
public:
    // Holds references to the window, host and settings. Lambdas made here capture the host and
    // settings by reference, so both must outlive the bar. The bar is a child of `window`, so the
    // window owns and deletes it.
    Builder(QMainWindow& window, EditorWindow* editor, MenuHost& host, Settings& settings)
        : m_window(window), m_editor(editor), m_host(host), m_settings(settings)
    {
        m_bar = new QMenuBar(&window);
    }

    QMenuBar* build();

private:
    // Adds a top-level menu whose object name is its own title.
    QMenu* menu(const QString& title)
    {
        auto* menu = m_bar->addMenu(title);
        menu->setObjectName(title);
        // Disabled items say why in their tool tips.
        menu->setToolTipsVisible(true);
        return menu;
    }
    // An item of the application or the window, with its key.
    QAction* add(QMenu* menu, const QString& title, Picture picture, const QKeySequence& key, std::function<void()> run)
    {
        // Qt::WindowShortcut makes the key act only while this window is active, so each window's
        // bar can carry the same keys. An empty `key`, as the About item passes, leaves the item
        // without a shortcut.
        auto* action = new QAction(menuIcon(picture), titleWithKey(title, key), menu);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // The menu is the connection's context, so the connection ends when the menu is destroyed.
        // `run` is moved into the lambda and called on every trigger.
        QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
        menu->addAction(action);
        return action;
    }
    // An item running one of the editor's commands, enabled, ticked and titled as the
    // command says; shown disabled without an editor.
    QAction* command(QMenu* menu, EditorCommand command, const CommandArgument& argument = {},
                     const QString& title = {})
    {
        // With an editor, the editor's command set makes the item, which it can then enable, tick
        // and retitle on refresh. Without one, a plain item for the command is made and disabled,
        // so a bar without an editor still lists every item.
        QAction* action = m_editor ? m_editor->commands().menuItem(command, menu, argument, title)
                                   : commandMenuItem(command, menu, title);
        action->setEnabled(m_editor != nullptr);
        menu->addAction(action);
        return action;
    }
    // An item running an application command, with the key its row gives.
    QAction* appCommand(QMenu* menu, AppCommand::Kind kind)
    {
        // `kind` becomes an AppCommand with no hot key, so the title shows the row's menu key if
        // the row has one. The same key is set here as a window shortcut so that the bar answers
        // it.
        QAction* action = commandItem(m_host, kind, std::nullopt, menu);
        if (const std::optional<QKeyCombination> key = row(kind).menuKey) {
            action->setShortcut(QKeySequence(*key));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        menu->addAction(action);
        return action;
    }
    // Unlike top-level menus, submenus get no object name. Tool tips are on so that their disabled
    // items can show why.
    static QMenu* submenu(QMenu* parent, const QString& title, Picture picture)
    {
        QMenu* menu = parent->addMenu(title);
        menu->setIcon(menuIcon(picture));
        menu->setToolTipsVisible(true);
        return menu;
    }

    void applicationMenu();
    void fileMenu();
    void editMenu();
    void toolsMenu();
    void imageMenu();
    void viewMenu();
    void windowMenu();

    QMainWindow& m_window;
    // Null for a window without an editor; every editor-command item then stays disabled.
    EditorWindow* m_editor;
    MenuHost& m_host;
    Settings& m_settings;
    // Made by the constructor and handed to the caller by `build`.
    QMenuBar* m_bar = nullptr;
};

// The menu methods run in this order, which is the order of the menus on the bar.
QMenuBar* Builder::build()
{
    applicationMenu();
    fileMenu();
    editMenu();
    toolsMenu();
    imageMenu();
    viewMenu();
    windowMenu();

    // The editor's items show what their commands can do as each menu opens.
    if (m_editor) {
        // findChildren searches recursively, so the submenus are hooked too and refresh only their
        // own items when they open. The guarded pointer reads as null once the editor is
        // destroyed, and the refresh is then skipped.
        QPointer<EditorWindow> editor = m_editor;
        for (QMenu* menu : m_bar->findChildren<QMenu*>())
            QObject::connect(menu, &QMenu::aboutToShow, menu, [editor, menu] {
                if (editor)
                    editor->commands().refresh(*menu);
            });
    }

    // A project saved under a name joins the recent ones, as an opened one does.
    if (m_editor) {
        ProjectDocument* document = &m_editor->document();
        Settings& settings = m_settings;
        // The bar is the connection's context, so the connection goes when the bar does. Only a
        // non-null path is noted; a document whose path is cleared leaves the list as it is.
        QObject::connect(document, &ProjectDocument::filePathChanged, m_bar, [document, &settings] {
            if (document->filePath())
                RecentProjects::note(settings, *document->filePath());
        });
    }
    return m_bar;
}

void Builder::applicationMenu()
{
    const QString name = AppConfig::name();
    QMenu* m = menu(name);
    add(m, u"Informazioni su "_s + name, Picture::infoCircle, {}, [] { showAbout(); });
    // The host appends its own update item here, between About and the settings item.
    m_host.addUpdateItem(*m);
    m->addSeparator();
    appCommand(m, AppCommand::Kind::openSettings);
    m->addSeparator();
    // Minimizes rather than hides: every visible top-level main window goes down, and other
    // top-level widgets are left as they are.
    add(m, u"Nascondi "_s + name, Picture::eyeSlash, QKeySequence(Qt::CTRL | Qt::Key_H), [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && qobject_cast<QMainWindow*>(w))
                w->showMinimized();
    });
    m->addSeparator();
    // The Builder is a temporary that is gone once `build` returns, so lambdas capture the
    // referred-to host, settings and window directly and never `this`.
    MenuHost& host = m_host;
    add(m, u"Esci da "_s + name, Picture::power, QKeySequence(quitKey), [&host] { host.quit(); });
}

void Builder::fileMenu()
{
    QMenu* m = menu(u"File"_s);
    appCommand(m, AppCommand::Kind::captureArea);
    appCommand(m, AppCommand::Kind::captureFullScreen);
    m->addSeparator();
    // Images and projects: a project is a package folder.
    MenuHost& host = m_host;
    // Runs the host's openProject command rather than an editor command, so it works in a window
    // without an editor too.
    add(m, u"Apri…"_s, Picture::folder, QKeySequence(Qt::CTRL | Qt::Key_O),
        [&host] { host.perform(AppCommand::Kind::openProject); });
    QMenu* recent = submenu(m, u"Apri recenti"_s, Picture::clock);
    Settings& settings = m_settings;
    QObject::connect(recent, &QMenu::aboutToShow, recent,
                     [recent, &host, &settings] { fillRecentProjects(*recent, host, settings); });
    // Filled once now so the submenu has items before its first opening, then refilled on each
    // aboutToShow so that it follows the stored list.
    fillRecentProjects(*recent, host, settings);
    m->addSeparator();
    if (m_editor) {
        command(m, EditorCommand::closeWindow);
    } else {
        // Closing is the one item that acts on a window without an editor too.
        QAction* close = commandMenuItem(EditorCommand::closeWindow, m);
        close->setShortcut(commandKey(EditorCommand::closeWindow));
        close->setShortcutContext(Qt::WindowShortcut);
        QPointer<QMainWindow> window = &m_window;
        QObject::connect(close, &QAction::triggered, m, [window] {
            if (window)
                window->close();
        });
        m->addAction(close);
    }
    // This item and those below it are disabled when there is no editor.
    command(m, EditorCommand::saveDocument);
    command(m, EditorCommand::saveDocumentAs);
    m->addSeparator();
    command(m, EditorCommand::copyImage);
    command(m, EditorCommand::exportImage);
    command(m, EditorCommand::shareImage);
    m->addSeparator();
    command(m, EditorCommand::pageSetup);
    command(m, EditorCommand::print);
}

void Builder::editMenu()
{
    QMenu* m = menu(u"Modifica"_s);
    command(m, EditorCommand::undo);
    command(m, EditorCommand::redo);
    m->addSeparator();
    // The five clipboard and selection commands are added in this order, each through `command`.
    for (const EditorCommand edit : {EditorCommand::cut, EditorCommand::copy, EditorCommand::paste,
                                     EditorCommand::deleteSelection, EditorCommand::selectAll})
        command(m, edit);
}

void Builder::toolsMenu()
{
    QMenu* m = menu(u"Strumenti"_s);
    for (const Tool tool : allTools()) {
        // One item per tool, all running selectTool. The tool's raw value is carried both as the
        // argument's object and as the item's data, and the tool's template image then replaces
        // the item's picture.
        QAction* action = command(m, EditorCommand::selectTool, {.tag = 0, .object = rawValue(tool)}, menuTitle(tool));
        action->setData(rawValue(tool));
        action->setIcon(icon(tool).templateImage(QSize(menuPictureSide, menuPictureSide)));
    }
}

void Builder::imageMenu()
{
    QMenu* m = menu(u"Immagine"_s);
    command(m, EditorCommand::addImageFromFile);
    QMenu* shots = submenu(m, u"Aggiungi scatto recente"_s, Picture::clockArrowCirclepath);
    QPointer<EditorWindow> editor = m_editor;
    MenuHost& host = m_host;
    QObject::connect(shots, &QMenu::aboutToShow, shots,
                     [shots, &host, editor] { fillRecentShots(*shots, host, editor); });
    // The whole submenu is disabled without an editor. `fillRecentShots` also gets no taker in
    // that case, so each of its items is disabled as well.
    shots->menuAction()->setEnabled(m_editor != nullptr);
    command(m, EditorCommand::addNewCapture);
    m->addSeparator();
    QMenu* layout = submenu(m, u"Disposizione"_s, Picture::squareGrid2x2);
    const std::pair<QString, Picture> layouts[] = {{u"Verticale"_s, Picture::rectangleSplit1x2},
                                                   {u"Orizzontale"_s, Picture::rectangleSplit2x1},
                                                   {u"Griglia"_s, Picture::squareGrid2x2}};
    // The loop index is both the command's tag and the index into `layouts`: tag 0 is the item
    // titled "Verticale", 1 is "Orizzontale" and 2 is "Griglia".
    for (int tag = 0; tag < 3; ++tag)
        command(layout, EditorCommand::setLayoutMode, {.tag = tag, .object = {}}, layouts[tag].first)
            ->setIcon(menuIcon(layouts[tag].second));
    QMenu* spacing = submenu(m, u"Distanza tra i pannelli"_s, Picture::arrowLeftAndRight);
    // Each spacing is the command's tag and appears in the title: 24 gives an item "24 punti" with
    // tag 24.
    for (int points : {0, 12, 24, 48, 72})
        command(spacing, EditorCommand::setSpacing, {.tag = points, .object = {}},
                QString::number(points) + u" punti"_s);
    command(m, EditorCommand::arrangePanels);
    command(m, EditorCommand::numberPanels);
    command(m, EditorCommand::removePanelNumbers);
    m->addSeparator();
    command(m, EditorCommand::rotateLeft);
    command(m, EditorCommand::rotateRight);
    command(m, EditorCommand::flipHorizontally);
    command(m, EditorCommand::flipVertically);
    m->addSeparator();
    command(m, EditorCommand::showDocumentSettings);
    command(m, EditorCommand::exportGuide);
    command(m, EditorCommand::pinImage);
}

void Builder::viewMenu()
{
    QMenu* m = menu(u"Vista"_s);
    command(m, EditorCommand::zoomIn);
    command(m, EditorCommand::zoomOut);
    command(m, EditorCommand::zoomActualSize);
    command(m, EditorCommand::zoomToFit);
    m->addSeparator();
    QAction* labels = appCommand(m, AppCommand::Kind::toggleToolbarLabels);
    Settings& settings = m_settings;
    // The check mark follows the setting. It is set once now and again on every opening of
    // "Vista". The item is the context, so the connection stops if the item is deleted.
    const auto tick = [labels, &settings] { setMenuItemChecked(*labels, settings.get(setting::toolbarShowsLabels)); };
    tick();
    QObject::connect(m, &QMenu::aboutToShow, labels, tick);
    command(m, EditorCommand::toggleRulers);
}

void Builder::windowMenu()
{
    QMenu* m = menu(u"Finestra"_s);
    QPointer<QMainWindow> window = &m_window;
    add(m, u"Contrai"_s, Picture::minusRectangle, QKeySequence(Qt::CTRL | Qt::Key_M), [window] {
        if (window)
            window->showMinimized();
    });
    add(m, u"Ridimensiona"_s, Picture::arrowUpLeftAndArrowDownRight, {}, [window] {
        // Toggles between maximized and normal size.
        if (window)
            window->isMaximized() ? window->showNormal() : window->showMaximized();
    });
    m->addSeparator();
    // Raises every visible main window without activating any of them.
    add(m, u"Porta tutto in primo piano"_s, Picture::macwindowOnRectangle, {}, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QMainWindow*>(w))
                w->raise();
    });
    // Our open windows, listed afresh each time the menu opens.
    auto* listed = new QActionGroup(m);
    QObject::connect(m, &QMenu::aboutToShow, m, [m, listed, window] {
        // Deleting an action removes it from the menu and the group, so the old list, separator
        // included, is gone before the new one is added.
        for (QAction* action : listed->actions())
            delete action;
        QAction* separator = m->addSeparator();
        listed->addAction(separator);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !qobject_cast<QMainWindow*>(w))
                continue;
            QString title = w->windowTitle();
            // Qt's "[*]" unsaved-changes placeholder is taken out of the listed title.
            title.replace(u"[*]"_s, QString());
            QAction* action = m->addAction(title);
            action->setCheckable(true);
            // The window this bar belongs to is the one ticked.
            action->setChecked(w == window.data());
            QPointer<QWidget> target = w;
            // Restores the chosen window from minimized or maximized, raises it and gives it
            // focus. A window closed since the list was made is skipped.
            QObject::connect(action, &QAction::triggered, action, [target] {
                if (target) {
                    target->showNormal();
                    target->raise();
                    target->activateWindow();
                }
            });
            listed->addAction(action);
        }
    });
}

} // namespace

QMenuBar* build(QMainWindow& window, EditorWindow* editor, MenuHost& host, Settings& settings)
{
    // Only the bar and the connections the Builder made remain after it returns.
    return Builder(window, editor, host, settings).build();
}

// Rebuilds the submenu from the stored paths in stored order. Each item is titled by the file name
// without its last suffix, so a path ending in "Giro.v2.pkg" lists as "Giro.v2". A separator and
// "Cancella menu" follow; "Cancella menu" stays disabled when the list is empty.
void fillRecentProjects(QMenu& menu, MenuHost& host, Settings& settings)
{
    menu.clear();
    const QStringList paths = settings.get(setting::recentProjects);
    for (const QString& path : paths) {
        QAction* action = menu.addAction(QFileInfo(path).completeBaseName());
        action->setData(path);
        QObject::connect(action, &QAction::triggered, &menu, [&menu, &host, path] {
            // After the menu has closed: opening may show an alert.
            QTimer::singleShot(0, &menu, [&host, path] { host.openRecentProject(path); });
        });
    }
    if (!paths.isEmpty())
        menu.addSeparator();
    QAction* clear = menu.addAction(u"Cancella menu"_s);
    clear->setEnabled(!paths.isEmpty());
    // Only the stored list is emptied; the submenu shows the change on its next opening.
    QObject::connect(clear, &QAction::triggered, &menu,
                     [&settings] { settings.set(setting::recentProjects, QStringList()); });
}

// Turns an editor into a taker of shots: a chosen path goes to the editor's addRecentShot command
// as its argument's object. With a null editor an empty function is passed, which disables every
// shot item. The guarded pointer drops the call if the editor is gone by then.
void fillRecentShots(QMenu& menu, MenuHost& host, EditorWindow* editor)
{
    QPointer<EditorWindow> target = editor;
    fillRecentShots(menu, host,
                    editor ? std::function<void(const QString&)>([target](const QString& path) {
                        if (target)
                            target->commands().trigger(EditorCommand::addRecentShot, {.tag = 0, .object = path});
                    })
                           : std::function<void(const QString&)>());
}

// Lists at most recentShotCount entries in the host's order. Each is titled by its local date and
// time in Italian, such as "3 mar, 09:30".
void fillRecentShots(QMenu& menu, MenuHost& host, std::function<void(const QString& path)> addShot)
{
    menu.clear();
    const std::vector<HistoryEntry> entries = host.recentShots(recentShotCount);
    if (entries.empty()) {
        // An empty history still shows one disabled item, so the submenu is not blank.
        menu.addAction(u"Nessuno scatto"_s)->setEnabled(false);
        return;
    }
    const QLocale italian(u"it_IT"_s);
    for (const HistoryEntry& entry : entries) {
        QAction* action = menu.addAction(italian.toString(entry.date.toLocalTime(), u"d MMM, HH:mm"_s));
        const QString path = entry.fileURL ? *entry.fileURL : QString();
        action->setData(path);
        // An entry without a file gets an empty path and a disabled item. So does every entry when
        // there is no taker.
        action->setEnabled(addShot && !path.isEmpty());
        QObject::connect(action, &QAction::triggered, &menu, [addShot, path] {
            if (addShot)
                addShot(path);
        });
        // The thumbnail is asked for at up to 96 pixels, with the item as receiver. A thumbnail
        // that arrives after `menu.clear()` has deleted the item is therefore not delivered.
        host.thumbnail(entry, 96, action, [action](const QImage& thumbnail) {
            if (thumbnail.isNull())
                return;
            // Fits the picture within 40 by 26. A 96 by 60 thumbnail gets scale min(0.417, 0.433)
            // = 0.417 and becomes 40 by 25. A null thumbnail leaves the item without a picture.
            const double scale = std::min(40.0 / thumbnail.width(), 26.0 / thumbnail.height());
            action->setIcon(QPixmap::fromImage(
                thumbnail.scaled(QSize(qRound(thumbnail.width() * scale), qRound(thumbnail.height() * scale)),
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        });
    }
}

QString buildLine(const QString& buildNumber, const std::optional<QDateTime>& date, const QLocale& locale)
{
    // Without a date the line is just "build" and the number. With a date, its local day follows
    // as dd/MM/yyyy, then " ore " and the time in the locale's short format.
    QString line = u"build "_s + buildNumber;
    if (date) {
        const QDateTime local = date->toLocalTime();
        line += u" - "_s + locale.toString(local.date(), u"dd/MM/yyyy"_s) + u" ore "_s +
                locale.toString(local.time(), QLocale::ShortFormat);
    }
    return line;
}

void showAbout()
{
    const QString name = AppConfig::name();
    const QUrl page = AppConfig::updatePageURL();
    // Every piece of text is HTML-escaped before it goes into the rich-text message. The link
    // shows the update page's host and path but points at its fully encoded address.
    const QString text =
        u"<p><b>%1</b> %2</p><p>cattura, annota e combina screenshot</p><p>%3</p>"
        u"<p><a href=\"%4\">%5</a></p>"_s.arg(
            name.toHtmlEscaped(), AppConfig::version().toHtmlEscaped(),
            buildLine(AppConfig::buildNumber(), AppConfig::buildDate(), QLocale()).toHtmlEscaped(),
            page.toString(QUrl::FullyEncoded).toHtmlEscaped(), (page.host() + page.path()).toHtmlEscaped());
    QMessageBox box(QMessageBox::Information, u"Informazioni su "_s + name, text);
    const QIcon icon = box.windowIcon();
    // The box's picture is its window icon at up to 64 pixels. The box is handed to
    // Alerts::placeWhenShown before it runs modally with exec.
    box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
    Alerts::placeWhenShown(&box);
    box.exec();
}

} // namespace vorlix::MainMenu
