// Every command on a 16384 × 16384 document, in the program's shell on a real desktop: each
// editor command from its row (EditorCommand.h), every item of the editor's menu bar as
// MainMenu builds it that is not one of those commands, and each application command from
// its row (AppCommand.h), run one after another. None may leave the interface thread busy past the goal of 200 ms: the time
// the thread ran is held to the goal, the time it ran or waited (less its waits for a
// processor, InterfaceWatch) to the goal with 200 ms more, as an X server as loaded as the
// machine answers late. A new command is tried at this size from its row, with nobody
// remembering to.
//
// Left out, each for its reason below: what ends the program, what starts the capture
// overlay or the window picker, and what opens a file dialog, which this test does not
// drive. A dialog, a menu or a window a command opens is closed before the next.

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/tools/EditorCommand.h"
#include "app/editor/tools/Tool.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/shell/startup/AppShell.h"
#include "app/support/AppCommand.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/InterfaceWatch.h"
#include "app/support/Settings.h"
#include "app/support/UpdateSettings.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/WorkPool.h"
#include "core/model/EnumerationTable.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/FakeScreenSource.h"
#include "platform/HotkeyCenter.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/LargePicture.h"
#include "support/SavedProjects.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Clock = InterfaceWatch::Clock;

constexpr std::chrono::milliseconds goal{200};
constexpr std::chrono::milliseconds slowServerMargin{200};
// How long a dialog a command runs in an event loop of its own (the about box) stays open.
constexpr auto dialogTime = 300ms;
constexpr QSize pictureSize(16384, 16384);

// Not run, and why.
const std::map<EditorCommand, const char*> editorCommandsLeftOut = {
    {EditorCommand::saveDocumentAs, "opens a file dialog"},
    {EditorCommand::addImageFromFile, "opens a file dialog"},
    {EditorCommand::addNewCapture, "starts the capture overlay"},
    {EditorCommand::addWindowCapture, "starts the window picker"},
    // Run last, on its own: it closes the window the others act on.
    {EditorCommand::closeWindow, "closes the window"},
};
const std::map<AppCommand::Kind, const char*> appCommandsLeftOut = {
    {AppCommand::Kind::captureFixedArea, "starts the capture overlay"},
    {AppCommand::Kind::captureArea, "starts the capture overlay"},
    {AppCommand::Kind::recognizeText, "starts the capture overlay"},
    {AppCommand::Kind::captureAllInOne, "starts the capture overlay"},
    {AppCommand::Kind::captureWindow, "starts the window picker"},
    {AppCommand::Kind::captureScrolling, "starts the capture overlay"},
    {AppCommand::Kind::openImageFile, "opens a file dialog"},
    {AppCommand::Kind::openProject, "opens a file dialog"},
};
// Menu items by title, left out as the commands they run are, or as what they do is.
const std::map<QString, const char*> menuItemsLeftOut = {
    {u"Esci da Vorlix"_s, "ends the program"},
    {u"Apri…"_s, "opens a file dialog"},
};

// The menus a command popped up, visible now.
std::vector<QMenu*> poppedUpMenus()
{
    std::vector<QMenu*> menus;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible())
            menus.push_back(menu);
    return menus;
}

// What the print dialog shown now, told to print into `pdf`, prints when it is accepted.
bool acceptPrintDialog(const QString& pdf)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QPrintDialog*>(window); dialog && dialog->isVisible()) {
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            emit dialog->accepted();
            dialog->close();
            return true;
        }
    return false;
}

struct Figures {
    std::chrono::microseconds held{0};
    std::chrono::microseconds busy{0};
};

// The interface thread's answers, as the program's own watch gives them.
class Answers {
public:
    // The longest answers to questions asked since `from`, once every question asked until
    // now has been answered.
    Figures since(Clock::time_point from)
    {
        const Clock::time_point until = Clock::now();
        EXPECT_TRUE(waitUntil(
            [&] {
                const std::lock_guard lock(m_mutex);
                return !m_answers.empty() && m_answers.back().asked > until;
            },
            30s));
        const std::lock_guard lock(m_mutex);
        Figures longest;
        for (const InterfaceWatch::Answer& answer : m_answers)
            if (answer.asked >= from && answer.asked <= until) {
                longest.held = std::max(longest.held, answer.held);
                longest.busy = std::max(longest.busy, answer.busy);
            }
        return longest;
    }

private:
    std::mutex m_mutex;
    std::vector<InterfaceWatch::Answer> m_answers;
    InterfaceWatch m_watch{[this](const InterfaceWatch::Answer& answer) {
        const std::lock_guard lock(m_mutex);
        m_answers.push_back(answer);
    }};
};

// Programs the commands hand files and folders to, which do nothing here.
QString quietDesktopPrograms(const QTemporaryDir& folder)
{
    for (const char* name : {"xdg-open", "xdg-email"}) {
        QFile program(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nexit 0\n");
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    }
    return folder.path();
}

struct LargeDocumentCommands : testing::Test {
    LargeDocumentCommands()
    {
        qputenv("PATH", (quietDesktopPrograms(programs) + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
        // The files handed to them go to the temporary folder: the test's own.
        qputenv("TMPDIR", QFile::encodeName(files.path()));
        source.addScreen({.id = 1, .name = "main", .geometry = QRect(0, 0, 400, 300), .devicePixelRatio = 1},
                         cornerImage(400, 300));
        settings.set(setting::checksForUpdates, false);
        settings.set(setting::captureDelay, std::int64_t(0));
        EXPECT_TRUE(QDir().mkpath(files.filePath(u"storico"_s)));
        EXPECT_TRUE(shell.commands().setHistoryFolder(files.filePath(u"storico"_s)));
    }

    ~LargeDocumentCommands() override
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        runDeferredDeletes();
    }

    // A small picture's file, for the commands that add one.
    QString smallPicture()
    {
        const QString path = files.filePath(u"piccola.png"_s);
        if (!QFile::exists(path)) {
            EXPECT_TRUE(cornerImage(64, 48).save(path));
        }
        return path;
    }

    // The large picture opened as a later start opens it, in an editor that shows it whole.
    EditorWindow* openLargePicture()
    {
        const QString path = files.filePath(u"grande.png"_s);
        EXPECT_TRUE(writeLargePicture(path, pictureSize));
        shell.handleArguments({path});
        EditorWindow* editor = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* found = dynamic_cast<EditorWindow*>(window); found && found->isVisible())
                        editor = found;
                return editor != nullptr;
            },
            60s));
        if (!editor)
            return nullptr;
        const QUuid id = editor->document().model().panels.at(0).imageID;
        EXPECT_TRUE(waitUntil([&] { return !editor->document().images().keptImage(id).isNull(); }, 120s));
        processEventsFor(1s);
        return editor;
    }

    // Runs `act` and what it starts, then closes what it opened: the figures of the
    // interface thread meanwhile are held to the goal.
    void measure(const QString& name, const std::function<void()>& act)
    {
        SCOPED_TRACE(name.toStdString());
        const Clock::time_point from = Clock::now();
        // A dialog run in an event loop of its own (the about box) is closed from there.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(dialogTime);
        act();
        closer.stop();
        landed();
        const Figures figures = answers.since(from);
        restore();
        std::printf("[figures] %s: interface thread held %lld ms, busy %lld ms\n", name.toUtf8().constData(),
                    static_cast<long long>(figures.held.count() / 1000),
                    static_cast<long long>(figures.busy.count() / 1000));
        ++run;
        EXPECT_LT(figures.busy, goal) << name.toStdString();
        EXPECT_LT(figures.held, goal + slowServerMargin) << name.toStdString();
    }

    // The command's work given its time to land: what it started on the work pools, and the
    // pictures it asked for. Any hold that causes counts for the command.
    void landed()
    {
        const auto idle = [] {
            return workPool().activeThreadCount() == 0 && QThreadPool::globalInstance()->activeThreadCount() == 0;
        };
        // Idle twice, a moment apart: what lands from the pools may start more there.
        for (int round = 0; round < 2; ++round) {
            processEventsFor(50ms);
            waitUntil(idle, 120s);
        }
        if (!editor)
            return;
        const QUuid id =
            editor->document().model().panels.empty() ? QUuid() : editor->document().model().panels.front().imageID;
        waitUntil([&] { return !editor || !editor->document().shownImages().loading(id); }, 60s);
    }

    // As the next command is to find the window: every other window closed, the editor shown
    // again with the document as it was opened, and a small picture on the clipboard for the
    // commands that paste, never the large one a copy left.
    void restore()
    {
        for (int round = 0; round < 3; ++round) {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window != editor)
                    window->close();
            processEventsFor(20ms);
        }
        if (!editor)
            return;
        if (!editor->isVisible() || editor->isMinimized()) {
            editor->showNormal();
            editor->activateWindow();
        }
        Canvas& canvas = editor->canvas().canvas();
        canvas.setTool(Tool::select);
        while (editor->document().editor().history().canUndo())
            canvas.undo();
        QGuiApplication::clipboard()->setImage(cornerImage(64, 48));
        landed();
    }

    // Every item of the menu and its submenus, as the bar shows them when opened.
    void runMenu(QMenu& menu, const QString& path)
    {
        emit menu.aboutToShow();
        processEventsFor(20ms);
        const QList<QAction*> items = menu.actions();
        for (QAction* item : items) {
            if (!item || item->isSeparator())
                continue;
            const QString title = item->text().section(u'\t', 0, 0).remove(u'&');
            const QString name = path + u" ▸ "_s + title;
            if (QMenu* submenu = item->menu()) {
                runMenu(*submenu, name);
                continue;
            }
            if (!item->isEnabled())
                continue;
            if (const auto out = menuItemsLeftOut.find(title); out != menuItemsLeftOut.end()) {
                leftOut.push_back(name + u": "_s + QString::fromLatin1(out->second));
                continue;
            }
            const std::optional<EditorCommand> command = EditorCommands::commandOf(*item);
            if (command && editorCommandsLeftOut.contains(*command)) {
                leftOut.push_back(name + u": "_s + QString::fromLatin1(editorCommandsLeftOut.at(*command)));
                continue;
            }
            // An item of a command calls what its row was tried with, with the argument it
            // carries: tried once, from the row.
            if (command && triedFromRows.contains(*command))
                continue;
            const QPointer<QAction> held(item);
            measure(name, [held] {
                if (held)
                    held->trigger();
            });
            if (!editor)
                return;
        }
    }

    QTemporaryDir files;
    QTemporaryDir programs;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    FakeScreenSource source;
    HotkeyCenter hotkeys{std::make_unique<FakeHotkeyGrabber>()};
    AppShell shell{settings, source, hotkeys, nullptr};
    Answers answers;
    QPointer<EditorWindow> editor;
    int run = 0;
    std::set<EditorCommand> triedFromRows;
    QStringList leftOut;
};

template <class E>
QString enumeratorName(E value)
{
    const std::string_view name = enumeratorNames<E>()[std::size_t(value)];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The arguments an editor command is tried with: each tool, each layout and spacing, a
// picture file; none for the others.
std::vector<std::pair<QString, CommandArgument>> argumentsOf(EditorCommand command, const QString& smallPicture)
{
    std::vector<std::pair<QString, CommandArgument>> tried;
    switch (command) {
    case EditorCommand::selectTool:
        for (const ToolRow& tool : tools::rows)
            tried.push_back({QString::fromUtf16(tool.title), {.tag = 0, .object = QString::fromLatin1(tool.name)}});
        break;
    case EditorCommand::setLayoutMode:
        for (int tag = 0; tag < 3; ++tag)
            tried.push_back({u"disposizione "_s + QString::number(tag), {.tag = tag, .object = {}}});
        break;
    case EditorCommand::setSpacing:
        for (int points : {0, 12, 24, 48, 72})
            tried.push_back({QString::number(points) + u" punti"_s, {.tag = points, .object = {}}});
        break;
    case EditorCommand::addRecentShot:
        tried.push_back({smallPicture, {.tag = 0, .object = smallPicture}});
        break;
    default:
        tried.push_back({QString(), {}});
        break;
    }
    return tried;
}

} // namespace

TEST_F(LargeDocumentCommands, NoneHoldsTheInterfaceThreadBeyondTheGoal)
{
    shell.start();
    editor = openLargePicture();
    ASSERT_TRUE(editor);
    // Saved once, so that "Salva progetto" writes the package rather than ask where; each
    // command finds the document as it was opened, edited so that it has something to save.
    ASSERT_EQ(savedAs(editor->document(), files.filePath(u"grande.vorlix"_s)), std::nullopt);

    // Each editor command, from its row.
    for (const EditorCommandRow& row : editorCommands::rows) {
        const QString title = commandTitle(row.command);
        if (const auto out = editorCommandsLeftOut.find(row.command); out != editorCommandsLeftOut.end()) {
            leftOut.push_back(title + u": "_s + QString::fromLatin1(out->second));
            continue;
        }
        for (const auto& [what, argument] : argumentsOf(row.command, smallPicture())) {
            const QString name = (title.isEmpty() ? enumeratorName(row.command) : title) +
                                 (what.isEmpty() ? QString() : u" ("_s + what + u')');
            // Something to undo, to redo or to save.
            if (row.command == EditorCommand::undo || row.command == EditorCommand::redo ||
                row.command == EditorCommand::saveDocument) {
                editor->commands().trigger(EditorCommand::rotateRight, {});
                if (row.command == EditorCommand::redo)
                    editor->commands().trigger(EditorCommand::undo, {});
                landed();
                answers.since(Clock::now());
            }
            const auto trigger = [&, command = row.command, argument = argument] {
                if (editor)
                    editor->commands().trigger(command, argument);
            };
            measure(name, trigger);
            triedFromRows.insert(row.command);
            // Each entry of a menu it pops up (sharing), chosen in turn.
            trigger();
            processEventsFor(100ms);
            const std::vector<QMenu*> popped = poppedUpMenus();
            const qsizetype entries = popped.empty() ? 0 : popped.front()->actions().size();
            restore();
            for (qsizetype i = 0; i < entries; ++i)
                measure(name + u" ▸ "_s + QString::number(i + 1), [&, i] {
                    trigger();
                    processEventsFor(100ms);
                    if (const std::vector<QMenu*> menus = poppedUpMenus(); !menus.empty())
                        if (QAction* entry = menus.front()->actions().value(i); entry && entry->isEnabled())
                            entry->trigger();
                });
        }
        if (row.command == EditorCommand::print)
            measure(title + u" ▸ Stampa"_s, [&] {
                editor->commands().trigger(EditorCommand::print, {});
                processEventsFor(200ms);
                EXPECT_TRUE(acceptPrintDialog(files.filePath(u"stampa.pdf"_s)));
            });
        ASSERT_TRUE(editor) << "the window closed";
    }

    // Every item of the editor's menu bar.
    ASSERT_TRUE(editor->menuBar());
    for (QAction* top : editor->menuBar()->actions())
        if (QMenu* menu = top->menu()) {
            runMenu(*menu, top->text().remove(u'&'));
            ASSERT_TRUE(editor) << "the window closed";
        }

    // Each application command, from its row.
    for (const AppCommand::Kind kind : allEnumerators<AppCommand::Kind>()) {
        const QString name = u"AppCommand::"_s + enumeratorName(kind);
        if (const auto out = appCommandsLeftOut.find(kind); out != appCommandsLeftOut.end()) {
            leftOut.push_back(name + u": "_s + QString::fromLatin1(out->second));
            continue;
        }
        measure(name, [&] { shell.commands().perform(AppCommand(kind)); });
        ASSERT_TRUE(editor) << "the window closed";
    }
    // What toggling turned on is turned off again.
    shell.commands().perform(AppCommand(AppCommand::Kind::toggleLaunchAtLogin));

    // Last, the window closed by its command.
    measure(commandTitle(EditorCommand::closeWindow),
            [&] { editor->commands().trigger(EditorCommand::closeWindow, {}); });

    std::printf("[figures] %d commands and items run; left out:\n", run);
    for (const QString& reason : leftOut)
        std::printf("  %s\n", reason.toUtf8().constData());
    EXPECT_GT(run, 80);
}
