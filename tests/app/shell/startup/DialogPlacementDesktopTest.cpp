// Every dialog of the program, one after another, over an editor on the window manager and
// screen its test program names (icewm and i3, a laptop's 1366 × 768 and 1920 × 1080): the
// file dialogs (export, the projects folder and the save of a project, the guide, print),
// the forms, the alerts, the colour panel and "Informazioni". Each opens with its whole
// frame, title bar included, within the work area of the screen, centred over the editor
// where it fits.

#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/shell/menus/MainMenu.h"
#include "app/shell/panels/CaptureSizePanel.h"
#include "app/support/Alerts.h"
#include "app/support/DefaultsStore.h"
#include "app/support/QtTexts.h"
#include "app/support/Settings.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/ProgramDesktop.h"
#include "support/desktop/ProgramHome.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// The frame the window manager drew around `window`: the window's ancestor that is a child
// of the root, or the window itself where nothing frames it.
std::optional<QRect> framePlace(const QString& window)
{
    QString frame = window;
    for (int depth = 0; depth < 8; ++depth) {
        const QString tree = QString::fromLatin1(runTool(u"xwininfo"_s, {u"-id"_s, frame, u"-tree"_s}).output);
        const qsizetype root = tree.indexOf(u"Root window id: "_s);
        const qsizetype parent = tree.indexOf(u"Parent window id: "_s);
        if (root < 0 || parent < 0)
            return std::nullopt;
        const QString rootId = tree.mid(root + 16).section(u' ', 0, 0);
        const QString parentId = tree.mid(parent + 18).section(u' ', 0, 0);
        if (parentId == rootId)
            break;
        frame = parentId;
    }
    return clientPlace(frame);
}

QString idOf(const QWidget& widget) { return QString::number(widget.winId()); }

// Holds the window manager from the first showing of a message box on, for `held`: the
// program's requests for the box's place wait, unanswered, meanwhile.
class WindowManagerBusyAtFirstAlert final : public QObject {
public:
    explicit WindowManagerBusyAtFirstAlert(std::chrono::milliseconds held) : m_held(held)
    {
        qApp->installEventFilter(this);
    }
    ~WindowManagerBusyAtFirstAlert() override { processDesktop().holdWindowManager(false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !m_done && isAlert(watched)) {
            m_done = true;
            processDesktop().holdWindowManager(true);
            QTimer::singleShot(m_held, this, [] { processDesktop().holdWindowManager(false); });
        }
        return false;
    }

private:
    static bool isAlert(const QObject* window)
    {
        return std::ranges::any_of(QApplication::topLevelWidgets(), [&](const QWidget* widget) {
            return qobject_cast<const QMessageBox*>(widget) && widget->windowHandle() == window;
        });
    }

    std::chrono::milliseconds m_held;
    bool m_done = false;
};

struct Dialogs : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};

    Dialogs()
    {
        // The program's own dialogs: Italian, its file lists; the projects folder not chosen.
        installItalian(*qApp);
    }

    std::unique_ptr<EditorWindow> openEditor()
    {
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(test::admitted(pngOf(FixtureWindow::quadrants({900, 600}))), u"png"_s, 1.0, u"Aggiungi"_s);
        auto window = std::make_unique<EditorWindow>(std::move(document), settings, host);
        window->show();
        window->raise();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return window->windowHandle()->isExposed(); }));
        processEventsFor(500ms);
        return window;
    }

    // A dialog checked already carries this mark: a new dialog may well take the memory of
    // one closed before it, so an address tells them apart no more.
    static constexpr const char* checkedMark = "placementChecked";

    // The dialog shown since the last one, once the window manager has it in its place.
    QDialog* nextDialog()
    {
        QDialog* shown = nullptr;
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget);
                    dialog && dialog->isVisible() && !dialog->property(checkedMark).toBool() &&
                    dialog->windowHandle() && dialog->windowHandle()->isExposed())
                    shown = dialog;
            return shown != nullptr;
        });
        if (!shown)
            return nullptr;
        shown->setProperty(checkedMark, true);
        std::optional<QRect> before;
        waitUntil([&] {
            const std::optional<QRect> now = framePlace(idOf(*shown));
            processEventsFor(250ms);
            const bool same = now && now == before;
            before = now;
            return same;
        });
        return shown;
    }

    // The dialog's frame whole in the work area, and centred over `over` (the work area
    // without one) where it fits.
    testing::AssertionResult placedWell(const QDialog& dialog, const QWidget* over)
    {
        const QRect screen(0, 0, programDesktop.width, programDesktop.height);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const std::optional<QRect> frame = framePlace(idOf(dialog));
        const std::optional<QRect> under = over ? framePlace(idOf(*over)) : std::optional(area);
        if (!frame || !under)
            return testing::AssertionFailure() << "no place for the dialog or its window";
        const auto text = [](const QRect& r) {
            return std::to_string(r.width()) + "×" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
                   std::to_string(r.y());
        };
        if (!screen.contains(*frame) || !area.contains(*frame))
            return testing::AssertionFailure() << "frame " << text(*frame) << " in a work area " << text(area);
        const QRect fitting = frame->translated(under->center() - frame->center());
        if (area.contains(fitting) && (frame->center() - under->center()).manhattanLength() > 8)
            return testing::AssertionFailure()
                   << "frame " << text(*frame) << " not centred over its window " << text(*under);
        return testing::AssertionSuccess() << text(*frame);
    }

    // Opens the next dialog with `open`, checks it and closes it.
    void check(const char* name, const QWidget* over, const std::function<void()>& open)
    {
        SCOPED_TRACE(name);
        open();
        QPointer<QDialog> dialog = nextDialog();
        ASSERT_TRUE(dialog) << "no dialog";
        // Where it settles: a window manager may still frame it anew a moment later.
        waitUntil([&] { return !dialog || placedWell(*dialog, over); }, 1500ms);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(placedWell(*dialog, over));
        dialog->reject();
        EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    }
};

} // namespace

TEST_F(Dialogs, EveryDialogOpensWholeOnTheScreenOverItsWindow)
{
    const std::unique_ptr<EditorWindow> editor = openEditor();
    EditorCommands& commands = editor->commands();

    check("Esporta", editor.get(), [&] { commands.trigger(EditorCommand::exportImage); });
    // Saved for the first time without a projects folder: the folder first, then the save.
    check("Crea qui", editor.get(), [&] { commands.trigger(EditorCommand::saveDocumentAs); });
    check("Salva progetto", editor.get(), [] {});
    check("Esporta come guida", editor.get(), [&] { commands.trigger(EditorCommand::exportGuide); });
    check("Stampa", editor.get(), [&] { commands.trigger(EditorCommand::print); });
    check("alert", editor.get(), [&] {
        Alerts::present(new QMessageBox(QMessageBox::Warning, u"Salvataggio non riuscito"_s,
                                        u"Il disco è pieno: il progetto non è stato salvato."_s),
                        editor.get(), {});
    });
    check("domanda", editor.get(), [&] {
        Alerts::askText(u"Nome del timbro"_s, {}, u"Bozza"_s, u"Salva"_s, 13, 240, editor.get(), [](auto) {});
    });
    check("misura fissa", editor.get(), [&] {
        CaptureSizePanel::present(std::make_unique<CaptureSizeForm>(CaptureSize{}, false, true), std::nullopt,
                                  editor.get(), {});
    });
    check("colore", nullptr, [&] { host.paletteDialog.edit(0); });
    // "Informazioni" waits for its answer: it is checked and closed from within.
    QTimer::singleShot(0, editor.get(), [&] {
        check("Informazioni", nullptr, [] {});
        if (QWidget* left = QApplication::activeModalWidget())
            left->close();
    });
    MainMenu::showAbout();
}

// A window manager that answers late (a busy desktop): the alert comes to its place once it
// has answered, the place it asked for not asked for again meanwhile, each time further off.
TEST_F(Dialogs, AnAlertComesToItsPlaceWhenTheWindowManagerAnswersLate)
{
    const std::unique_ptr<EditorWindow> editor = openEditor();
    const WindowManagerBusyAtFirstAlert busy(1s);
    check("alert", editor.get(), [&] {
        Alerts::present(new QMessageBox(QMessageBox::Warning, u"Salvataggio non riuscito"_s,
                                        u"Il disco è pieno: il progetto non è stato salvato."_s),
                        editor.get(), {});
    });
}
