#include "app/shell/menus/MainMenu.h"

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/tools/Tool.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/shell/commands/RecentProjects.h"
#include "app/shell/menus/CommandItem.h"
#include "app/shell/menus/MenuHost.h"
#include "app/support/AppConfig.h"
#include "app/support/EditorSettings.h"
#include "app/support/Icon.h"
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

// Builds one window's bar. Items acting on the editor are registered with their
// enabling rule, applied again whenever a menu opens.
class Builder {
public:
    Builder(QMainWindow& window, EditorWindow* editor, MenuHost& host, Settings& settings)
        : m_window(window), m_editor(editor), m_host(host), m_settings(settings)
    {
        m_bar = new QMenuBar(&window);
    }

    QMenuBar* build();

private:
    QMenu* menu(const QString& title)
    {
        auto* menu = m_bar->addMenu(title);
        menu->setObjectName(title);
        return menu;
    }
    QAction* add(QMenu* menu, const QString& title, std::string_view symbol, const QKeySequence& key,
                 std::function<void()> run, std::function<bool()> enabled = {})
    {
        auto* action = new QAction(menuIcon(symbol), key.isEmpty() ? title : title + u'\t' + menuKeyText(key), menu);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
        menu->addAction(action);
        if (enabled)
            m_rules.emplace_back(action, std::move(enabled));
        return action;
    }
    // An item acting on the editor; disabled without one.
    QAction* onEditor(QMenu* menu, const QString& title, std::string_view symbol, const QKeySequence& key,
                      std::function<void(EditorWindow&)> run, std::function<bool(EditorWindow&)> enabled = {})
    {
        QPointer<EditorWindow> editor = m_editor;
        return add(
            menu, title, symbol, key,
            [editor, run = std::move(run)] {
                if (editor)
                    run(*editor);
            },
            [editor, enabled = std::move(enabled)] { return editor && (!enabled || enabled(*editor)); });
    }
    // An item running one of the editor's commands, enabled and ticked as the command says.
    QAction* command(QMenu* menu, const QString& title, std::string_view symbol, const QKeySequence& key,
                     const QString& name, const CommandItem& item = {})
    {
        QAction* action = onEditor(menu, title, symbol, key,
                                   [name, item](EditorWindow& editor) { editor.commands().trigger(name, item); });
        QPointer<EditorWindow> editor = m_editor;
        QPointer<QAction> shown = action;
        m_rules.emplace_back(action, [editor, shown, name, item] {
            if (!editor)
                return false;
            const MenuItemState state = editor->commands().validate(name, item);
            if (shown && state.checked) {
                shown->setCheckable(true);
                shown->setChecked(*state.checked);
            }
            return state.enabled;
        });
        return action;
    }
    // An item running an application command, with the key its row gives.
    QAction* appCommand(QMenu* menu, AppCommand::Kind kind)
    {
        QAction* action = commandItem(m_host, kind, std::nullopt, menu);
        if (const std::optional<QKeyCombination> key = row(kind).menuKey) {
            action->setShortcut(QKeySequence(*key));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        return action;
    }
    static QMenu* submenu(QMenu* parent, const QString& title, std::string_view symbol)
    {
        QMenu* menu = parent->addMenu(title);
        menu->setIcon(menuIcon(symbol));
        return menu;
    }
    QAction* edit(QMenu* menu, const QString& title, std::string_view symbol, const QKeySequence& key,
                  CanvasView::EditAction action, void (CanvasView::*run)())
    {
        return onEditor(
            menu, title, symbol, key, [run](EditorWindow& editor) { (editor.canvas().*run)(); },
            [action](EditorWindow& editor) { return editor.canvas().validateMenuItem(action); });
    }

    void applicationMenu();
    void fileMenu();
    void editMenu();
    void toolsMenu();
    void imageMenu();
    void viewMenu();
    void windowMenu();

    QMainWindow& m_window;
    EditorWindow* m_editor;
    MenuHost& m_host;
    Settings& m_settings;
    QMenuBar* m_bar = nullptr;
    std::vector<std::pair<QAction*, std::function<bool()>>> m_rules;
};

QMenuBar* Builder::build()
{
    applicationMenu();
    fileMenu();
    editMenu();
    toolsMenu();
    imageMenu();
    viewMenu();
    windowMenu();

    // Shortcuts of disabled actions do not fire, so the rules run before each key and
    // before each menu opens rather than once.
    auto rules = std::make_shared<std::vector<std::pair<QPointer<QAction>, std::function<bool()>>>>();
    for (auto& [action, rule] : m_rules)
        rules->emplace_back(action, std::move(rule));
    const auto validate = [rules] {
        for (auto& [action, rule] : *rules)
            if (action)
                action->setEnabled(rule());
    };
    validate();
    for (QMenu* menu : m_bar->findChildren<QMenu*>())
        QObject::connect(menu, &QMenu::aboutToShow, menu, validate);
    // Between openings an item keeps its shortcut live whenever an editor is there;
    // the action itself checks again.
    const auto relax = [rules, editor = QPointer<EditorWindow>(m_editor)] {
        for (auto& [action, rule] : *rules)
            if (action && editor && !action->menu())
                action->setEnabled(true);
    };
    for (QMenu* menu : m_bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        QObject::connect(menu, &QMenu::aboutToHide, menu, relax);
    relax();

    // A project saved under a name joins the recent ones, as an opened one does.
    if (m_editor) {
        ProjectDocument* document = &m_editor->document();
        Settings& settings = m_settings;
        QObject::connect(document, &ProjectDocument::filePathChanged, m_bar, [document, &settings] {
            if (document->filePath())
                RecentProjects::note(settings, *document->filePath());
        });
    }

    // The window's own keys that the bar now carries would make both ambiguous.
    QList<QKeySequence> carried;
    for (QAction* action : m_bar->findChildren<QAction*>())
        if (!action->shortcut().isEmpty())
            carried << action->shortcut();
    for (QAction* action : m_window.actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        keys.removeIf([&](const QKeySequence& key) { return carried.contains(key); });
        action->setShortcuts(keys);
    }
    return m_bar;
}

void Builder::applicationMenu()
{
    const QString name = AppConfig::name();
    QMenu* m = menu(name);
    add(m, u"Informazioni su "_s + name, "info.circle", {}, [] { showAbout(); });
    m_host.addUpdateItem(*m);
    m->addSeparator();
    m->addAction(appCommand(m, AppCommand::Kind::openSettings));
    m->addSeparator();
    add(m, u"Nascondi "_s + name, "eye.slash", QKeySequence(Qt::CTRL | Qt::Key_H), [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && qobject_cast<QMainWindow*>(w))
                w->showMinimized();
    });
    m->addSeparator();
    MenuHost& host = m_host;
    add(m, u"Esci da "_s + name, "power", QKeySequence(Qt::CTRL | Qt::Key_Q), [&host] { host.quit(); });
}

void Builder::fileMenu()
{
    QMenu* m = menu(u"File"_s);
    m->addAction(appCommand(m, AppCommand::Kind::captureArea));
    m->addAction(appCommand(m, AppCommand::Kind::captureFullScreen));
    m->addSeparator();
    // Images and projects: a project is a package folder.
    MenuHost& host = m_host;
    add(m, u"Apri…"_s, "folder", QKeySequence(Qt::CTRL | Qt::Key_O),
        [&host] { host.perform(AppCommand::Kind::openProject); });
    QMenu* recent = submenu(m, u"Apri recenti"_s, "clock");
    Settings& settings = m_settings;
    QObject::connect(recent, &QMenu::aboutToShow, recent,
                     [recent, &host, &settings] { fillRecentProjects(*recent, host, settings); });
    fillRecentProjects(*recent, host, settings);
    m->addSeparator();
    QPointer<QMainWindow> window = &m_window;
    add(m, u"Chiudi"_s, "xmark", QKeySequence(Qt::CTRL | Qt::Key_W), [window] {
        if (window)
            window->close();
    });
    onEditor(m, u"Salva progetto…"_s, "square.and.arrow.down", QKeySequence(Qt::CTRL | Qt::Key_S),
             [](EditorWindow& e) { e.saveDocument(false); });
    onEditor(m, u"Salva progetto con nome…"_s, "square.and.arrow.down.on.square",
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [](EditorWindow& e) { e.saveDocument(true); });
    m->addSeparator();
    onEditor(m, u"Copia immagine"_s, "doc.on.doc", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
             [](EditorWindow& e) { e.document().copyImageToPasteboard(&e); });
    command(m, u"Esporta immagine…"_s, "square.and.arrow.up", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
            u"exportImage"_s);
    command(m, u"Condividi…"_s, "paperplane", {}, u"shareImage"_s);
    m->addSeparator();
    onEditor(m, u"Formato di stampa…"_s, "doc.badge.gearshape", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
             [](EditorWindow& e) { e.document().showPageLayoutDialog(&e); });
    onEditor(m, u"Stampa…"_s, "printer", QKeySequence(Qt::CTRL | Qt::Key_P),
             [](EditorWindow& e) { e.document().showPrintDialog(&e); });
}

void Builder::editMenu()
{
    QMenu* m = menu(u"Modifica"_s);
    onEditor(m, u"Annulla"_s, "arrow.uturn.backward", QKeySequence(Qt::CTRL | Qt::Key_Z),
             [](EditorWindow& e) { e.undo(); });
    onEditor(m, u"Ripeti"_s, "arrow.uturn.forward", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
             [](EditorWindow& e) { e.redo(); });
    m->addSeparator();
    using A = CanvasView::EditAction;
    edit(m, u"Taglia"_s, "scissors", QKeySequence(Qt::CTRL | Qt::Key_X), A::cut, &CanvasView::cut);
    edit(m, u"Copia"_s, "doc.on.doc", QKeySequence(Qt::CTRL | Qt::Key_C), A::copy, &CanvasView::copy);
    edit(m, u"Incolla"_s, "doc.on.clipboard", QKeySequence(Qt::CTRL | Qt::Key_V), A::paste, &CanvasView::paste);
    edit(m, u"Elimina"_s, "trash", {}, A::deleteSelection, &CanvasView::deleteSelection);
    edit(m, u"Seleziona tutto"_s, "checkmark.square", QKeySequence(Qt::CTRL | Qt::Key_A), A::selectAll,
         &CanvasView::selectAll);
}

void Builder::toolsMenu()
{
    QMenu* m = menu(u"Strumenti"_s);
    for (const Tool tool : allTools()) {
        QAction* action = command(m, menuTitle(tool), {}, {}, u"selectTool"_s, {.tag = 0, .object = rawValue(tool)});
        action->setData(rawValue(tool));
        action->setIcon(icon(tool).templateImage(QSize(16, 16)));
    }
}

void Builder::imageMenu()
{
    QMenu* m = menu(u"Immagine"_s);
    command(m, u"Aggiungi immagine…"_s, "plus.rectangle.on.rectangle", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
            u"addImageFromFile"_s);
    QMenu* shots = submenu(m, u"Aggiungi scatto recente"_s, "clock.arrow.circlepath");
    QPointer<EditorWindow> editor = m_editor;
    MenuHost& host = m_host;
    QObject::connect(shots, &QMenu::aboutToShow, shots,
                     [shots, &host, editor] { fillRecentShots(*shots, host, editor); });
    shots->menuAction()->setEnabled(m_editor != nullptr);
    command(m, u"Aggiungi nuovo scatto…"_s, "camera.viewfinder", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2),
            u"addNewCapture"_s);
    m->addSeparator();
    QMenu* layout = submenu(m, u"Disposizione"_s, "square.grid.2x2");
    const std::pair<QString, std::string_view> layouts[] = {{u"Verticale"_s, "rectangle.split.1x2"},
                                                            {u"Orizzontale"_s, "rectangle.split.2x1"},
                                                            {u"Griglia"_s, "square.grid.2x2"}};
    for (int tag = 0; tag < 3; ++tag)
        command(layout, layouts[tag].first, layouts[tag].second, {}, u"setLayoutMode"_s, {.tag = tag, .object = {}});
    QMenu* spacing = submenu(m, u"Distanza tra i pannelli"_s, "arrow.left.and.right");
    for (int points : {0, 12, 24, 48, 72})
        command(spacing, QString::number(points) + u" punti"_s, {}, {}, u"setSpacing"_s, {.tag = points, .object = {}});
    command(m, u"Riordina automaticamente"_s, "wand.and.stars", {}, u"arrangePanels"_s);
    command(m, u"Numera i passaggi"_s, "list.number", {}, u"numberPanels"_s);
    command(m, u"Togli la numerazione"_s, "minus.circle", {}, u"removePanelNumbers"_s);
    m->addSeparator();
    command(m, u"Ruota a sinistra"_s, "rotate.left", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), u"rotateLeft"_s);
    command(m, u"Ruota a destra"_s, "rotate.right", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), u"rotateRight"_s);
    command(m, u"Capovolgi in orizzontale"_s, "arrow.left.and.right.righttriangle.left.righttriangle.right", {},
            u"flipHorizontally"_s);
    command(m, u"Capovolgi in verticale"_s, "arrow.up.and.down.righttriangle.up.righttriangle.down", {},
            u"flipVertically"_s);
    m->addSeparator();
    onEditor(m, u"Sfondo e cornice…"_s, "photo.artframe", {},
             [](EditorWindow& e) { e.canvas().showDocumentSettings(); });
    command(m, u"Esporta come guida…"_s, "list.bullet.rectangle.portrait", {}, u"exportGuide"_s);
    command(m, u"Metti sul leggio"_s, "pin", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), u"pinImage"_s);
}

void Builder::viewMenu()
{
    QMenu* m = menu(u"Vista"_s);
    onEditor(m, u"Ingrandisci"_s, "plus.magnifyingglass", QKeySequence(Qt::CTRL | Qt::Key_Plus),
             [](EditorWindow& e) { e.zoomIn(); });
    onEditor(m, u"Riduci"_s, "minus.magnifyingglass", QKeySequence(Qt::CTRL | Qt::Key_Minus),
             [](EditorWindow& e) { e.zoomOut(); });
    onEditor(m, u"Dimensioni reali"_s, "1.magnifyingglass", QKeySequence(Qt::CTRL | Qt::Key_0),
             [](EditorWindow& e) { e.zoomActualSize(); });
    onEditor(m, u"Adatta alla finestra"_s, "arrow.up.left.and.arrow.down.right", QKeySequence(Qt::CTRL | Qt::Key_9),
             [](EditorWindow& e) { e.zoomToFit(); });
    m->addSeparator();
    QAction* labels = appCommand(m, AppCommand::Kind::toggleToolbarLabels);
    labels->setCheckable(true);
    m->addAction(labels);
    Settings& settings = m_settings;
    QObject::connect(m, &QMenu::aboutToShow, labels,
                     [labels, &settings] { labels->setChecked(settings.get(setting::toolbarShowsLabels)); });
    command(m, u"Mostra i righelli"_s, "ruler", QKeySequence(Qt::CTRL | Qt::META | Qt::Key_R), u"toggleRulers"_s);
}

void Builder::windowMenu()
{
    QMenu* m = menu(u"Finestra"_s);
    QPointer<QMainWindow> window = &m_window;
    add(m, u"Contrai"_s, "minus.rectangle", QKeySequence(Qt::CTRL | Qt::Key_M), [window] {
        if (window)
            window->showMinimized();
    });
    add(m, u"Ridimensiona"_s, "arrow.up.left.and.arrow.down.right", {}, [window] {
        if (window)
            window->isMaximized() ? window->showNormal() : window->showMaximized();
    });
    m->addSeparator();
    add(m, u"Porta tutto in primo piano"_s, "macwindow.on.rectangle", {}, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QMainWindow*>(w))
                w->raise();
    });
    // Our open windows, listed afresh each time the menu opens.
    auto* listed = new QActionGroup(m);
    QObject::connect(m, &QMenu::aboutToShow, m, [m, listed, window] {
        for (QAction* action : listed->actions())
            delete action;
        QAction* separator = m->addSeparator();
        listed->addAction(separator);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !qobject_cast<QMainWindow*>(w))
                continue;
            QString title = w->windowTitle();
            title.replace(u"[*]"_s, QString());
            QAction* action = m->addAction(title);
            action->setCheckable(true);
            action->setChecked(w == window.data());
            QPointer<QWidget> target = w;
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
    return Builder(window, editor, host, settings).build();
}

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
    QObject::connect(clear, &QAction::triggered, &menu,
                     [&settings] { settings.set(setting::recentProjects, QStringList()); });
}

void fillRecentShots(QMenu& menu, MenuHost& host, EditorWindow* editor)
{
    QPointer<EditorWindow> target = editor;
    fillRecentShots(menu, host,
                    editor ? std::function<void(const QString&)>([target](const QString& path) {
                        if (target)
                            target->commands().trigger(u"addRecentShot"_s, CommandItem{.tag = 0, .object = path});
                    })
                           : std::function<void(const QString&)>());
}

void fillRecentShots(QMenu& menu, MenuHost& host, std::function<void(const QString& path)> addShot)
{
    menu.clear();
    const std::vector<HistoryEntry> entries = host.recentShots(recentShotCount);
    if (entries.empty()) {
        menu.addAction(u"Nessuno scatto"_s)->setEnabled(false);
        return;
    }
    const QLocale italian(u"it_IT"_s);
    for (const HistoryEntry& entry : entries) {
        QAction* action = menu.addAction(italian.toString(entry.date.toLocalTime(), u"d MMM, HH:mm"_s));
        const QString path = entry.fileURL ? *entry.fileURL : QString();
        action->setData(path);
        action->setEnabled(addShot && !path.isEmpty());
        QObject::connect(action, &QAction::triggered, &menu, [addShot, path] {
            if (addShot)
                addShot(path);
        });
        host.thumbnail(entry, 96, action, [action](const QImage& thumbnail) {
            if (thumbnail.isNull())
                return;
            const double scale = std::min(40.0 / thumbnail.width(), 26.0 / thumbnail.height());
            action->setIcon(QPixmap::fromImage(
                thumbnail.scaled(QSize(qRound(thumbnail.width() * scale), qRound(thumbnail.height() * scale)),
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        });
    }
}

QString buildLine(const QString& buildNumber, const std::optional<QDateTime>& date, const QLocale& locale)
{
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
    const QString text =
        u"<p><b>%1</b> %2</p><p>cattura, annota e combina screenshot</p><p>%3</p>"
        u"<p><a href=\"%4\">%5</a></p>"_s.arg(
            name.toHtmlEscaped(), AppConfig::version().toHtmlEscaped(),
            buildLine(AppConfig::buildNumber(), AppConfig::buildDate(), QLocale()).toHtmlEscaped(),
            page.toString(QUrl::FullyEncoded).toHtmlEscaped(), (page.host() + page.path()).toHtmlEscaped());
    QMessageBox::about(nullptr, u"Informazioni su "_s + name, text);
}

} // namespace vorlix::MainMenu
