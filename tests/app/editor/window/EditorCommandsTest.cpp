// The editor window's menu commands through the window: each change of the document is
// one undo step under its Italian name that undoes and redoes exactly; a command with
// nothing to act on beeps and changes nothing; menu items are enabled and ticked as the
// document stands; a command given during a drag or a slider move ends it as its own step.

#include "app/editor/window/EditorCommands.h"
#include "EditorWindowFixture.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/window/EditorWindow.h"
#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelComposition.h"
#include "core/document/StepNumbers.h"
#include "core/imaging/Exporter.h"
#include "core/model/PanelGeometry.h"
#include "support/BusyWorkPool.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using C = EditorCommand;
using namespace Qt::StringLiterals;

namespace {

// The accessors reach the document through the fixture's window on every call instead of holding
// references, so they read whatever window the fixture holds at that moment.
struct EditorCommandsTest : EditorWindowFixture {
    const DocumentModel& model() { return window->document().model(); }
    const DocumentEditor& editor() { return window->document().editor(); }
    const DocumentHistory& history() { return editor().history(); }

    // Runs a command as a menu does, in an event loop cycle of its own so that it is not
    // grouped with what comes next.
    void run(EditorCommand command, const CommandArgument& argument = {})
    {
        window->commands().trigger(command, argument);
        // Anything the trigger queued runs here, before the caller reads the model or the history.
        QCoreApplication::processEvents();
    }

    // Sends a left-button mouse event at a document point, mapped through the canvas into viewport
    // and screen coordinates; a press carries the button as both cause and held state, a move only
    // as held, and a release only as cause.
    void mouse(QEvent::Type type, Point at)
    {
        CanvasView& canvas = window->canvas();
        const QPointF position = canvas.toViewport(at);
        QMouseEvent event(type, position, canvas.viewport()->mapToGlobal(position),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers straight to the viewport without going through focus or the window
        // system, and the event loop cycle after it lets the canvas's reaction settle before the
        // next step.
        QApplication::sendEvent(canvas.viewport(), &event);
        QCoreApplication::processEvents();
    }
};

// Each case opens a fresh two-panel document, so one case's changes never reach the next.
TEST_F(EditorCommandsTest, EachModelCommandIsOneNamedStepThatUndoesAndRedoesExactly)
{
    using Edit = std::function<void(DocumentModel&)>;
    // tag is passed as the command argument's tag, so the three setLayoutMode cases pick three
    // modes and setSpacing takes its distance from it; an empty expected means only the change,
    // the undo and the redo are checked.
    struct Case {
        EditorCommand command;
        int tag;
        Edit prepare; // done as a step of its own before the command
        const char* undoName;
        std::function<bool(const DocumentModel&)> expected;
    };
    const Case cases[] = {
        {C::setLayoutMode,
         1,
         {},
         "Cambia disposizione",
         [](const DocumentModel& m) { return m.layout.mode == PanelLayout::Mode::horizontal; }},
        {C::setLayoutMode,
         7,
         {},
         "Cambia disposizione",
         [](const DocumentModel& m) { return m.layout.mode == PanelLayout::Mode::grid; }},
        {C::setLayoutMode, -3, [](DocumentModel& m) { m.layout.mode = PanelLayout::Mode::grid; }, "Cambia disposizione",
         [](const DocumentModel& m) { return m.layout.mode == PanelLayout::Mode::vertical; }},
        {C::setSpacing,
         48,
         {},
         "Cambia distanza",
         [](const DocumentModel& m) {
             // With spacing 48, the second panel's top must sit exactly 48 below the first panel's
             // bottom, so the spacing shows in the geometry as well as the field.
             return m.layout.spacing == 48 && m.panels[1].origin.y - frame(m.panels[0]).maxY() == 48;
         }},
        {C::arrangePanels, 0,
         [](DocumentModel& m) {
             // Panel 1 is moved away first so that rearranging has something to change; the check
             // asks only that it has left 500,400.
             movePanel(m, m.panels[1].id, {500, 400});
         },
         "Riordina automaticamente",
         [](const DocumentModel& m) {
             return m.panels[1].origin != Point{500, 400};
         }},
        {C::numberPanels, 0, {}, "Numera i passaggi", [](const DocumentModel& m) { return hasNumbers(m); }},
        {C::removePanelNumbers, 0, [](DocumentModel& m) { addStepNumbers(m, Style{}); }, "Togli la numerazione",
         [](const DocumentModel& m) { return !hasNumbers(m); }},
        {C::rotateLeft,
         0,
         {},
         "Ruota a sinistra",
         [](const DocumentModel& m) { return frame(m.panels[0]).size.height == 120; }},
        {C::rotateRight,
         0,
         {},
         "Ruota a destra",
         [](const DocumentModel& m) { return frame(m.panels[0]).size.height == 120; }},
        {C::flipHorizontally, 0, {}, "Capovolgi in orizzontale", {}},
        {C::flipVertically, 0, {}, "Capovolgi in verticale", {}},
    };
    for (const Case& c : cases) {
        // The tag goes into the trace because setLayoutMode appears three times.
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.command) << " " << c.tag);
        open(2);
        if (c.prepare) {
            // The preparation is its own named step, and the cycle after it keeps the command from
            // being grouped with it.
            window->document().change("Prepara", c.prepare);
            QCoreApplication::processEvents();
        }
        const DocumentModel before = model();
        run(c.command, {.tag = c.tag, .object = {}});
        const DocumentModel after = model();
        EXPECT_EQ(beeps, 0);
        EXPECT_NE(after, before);
        if (c.expected) {
            EXPECT_TRUE(c.expected(after));
        }
        EXPECT_EQ(history().undoActionName(), c.undoName);
        // Undo and redo go through the canvas rather than the commands, and after undo the top
        // step must be the preparation or nothing, which shows the command added exactly one step.
        window->canvas().canvas().undo();
        EXPECT_EQ(model(), before);
        EXPECT_EQ(history().undoActionName(), c.prepare ? "Prepara" : "");
        window->canvas().canvas().redo();
        EXPECT_EQ(model(), after);
    }
}

// Each command is paired with a panel count at which it has nothing to act on: no panels for
// rotating, flipping, numbering, pinning and sharing, one panel for arranging and pasting, and two
// unnumbered panels for removing numbers.
TEST_F(EditorCommandsTest, CommandsWithNothingToActOnBeepAndChangeNothing)
{
    struct Case {
        EditorCommand command;
        int panels;
    };
    const Case cases[] = {
        {C::rotateLeft, 0},    {C::rotateRight, 0},        {C::flipHorizontally, 0}, {C::flipVertically, 0},
        {C::arrangePanels, 1}, {C::removePanelNumbers, 2}, {C::numberPanels, 0},     {C::addFromClipboard, 1},
        {C::pinImage, 0},      {C::shareImage, 0},
    };
    // Text rather than a picture on the clipboard, so pasting a picture finds nothing.
    QGuiApplication::clipboard()->setText("kein Bild");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.command));
        open(c.panels);
        // The counter is reset for each case, so each command must beep exactly once by itself.
        beeps = 0;
        const DocumentModel before = model();
        run(c.command);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(model(), before);
        // Not even an empty step may be recorded, and no menu may have been shown.
        EXPECT_FALSE(history().canUndo());
        EXPECT_EQ(window->commands().lastMenu(), nullptr);
    }
    // With no panels, pinning never reaches the host.
    EXPECT_TRUE(host.pinned.empty());
}

TEST_F(EditorCommandsTest, MenuItemsAreEnabledAndTickedAsTheDocumentStands)
{
    open(1);
    EditorCommands& commands = window->commands();
    // validate reports an item's state without running the command.
    const auto state = [&](EditorCommand command, const CommandArgument& argument = {}) {
        return commands.validate(command, argument);
    };
    using S = MenuItemState;
    // A checked of nullopt marks an item that carries no tick at all.
    const S disabled{.enabled = false, .checked = std::nullopt};
    const S enabled{.enabled = true, .checked = std::nullopt};

    EXPECT_EQ(state(C::arrangePanels), disabled);
    EXPECT_EQ(state(C::removePanelNumbers), disabled);
    // Rotating, flipping and pasting are offered even with nothing to act on; they beep.
    for (const EditorCommand command :
         {C::rotateLeft, C::flipVertically, C::addFromClipboard, C::numberPanels, C::pinImage})
        EXPECT_EQ(state(command), S{}) << int(command);

    // On the fresh document, tag 0 is the ticked layout and 24 the ticked spacing, while tag 2 and
    // spacing 12 are not.
    EXPECT_EQ(state(C::setLayoutMode, {.tag = 0, .object = {}}), S{.checked = true});
    EXPECT_EQ(state(C::setLayoutMode, {.tag = 2, .object = {}}), S{.checked = false});
    EXPECT_EQ(state(C::setSpacing, {.tag = 24, .object = {}}), S{.checked = true});
    EXPECT_EQ(state(C::setSpacing, {.tag = 12, .object = {}}), S{.checked = false});
    // A tool item is ticked when its object names the canvas's current tool; another tool's name
    // leaves it unticked, and the number 3 gives the plain default state.
    EXPECT_EQ(state(C::selectTool, {.tag = 0, .object = rawValue(window->canvas().canvas().tool())}),
              S{.checked = true});
    EXPECT_EQ(state(C::selectTool, {.tag = 0, .object = QString("text")}), S{.checked = false});
    EXPECT_EQ(state(C::selectTool, {.tag = 0, .object = 3}), S{});
    EXPECT_EQ(state(C::toggleRulers), S{.checked = false});

    // One step adds a second panel, numbers the panels and switches to grid, which enables
    // arranging and removing numbers and, as the check below shows, makes tag 2 the ticked layout.
    window->document().change("Prepara", [](DocumentModel& m) {
        addPanel(m, m.panels[0].imageID, {50, 50}, 1, PanelOrientation{});
        addStepNumbers(m, Style{});
        m.layout.mode = PanelLayout::Mode::grid;
    });
    // The rulers' tick follows the window's own rulersShown state.
    run(C::toggleRulers);
    run(C::selectTool, {.tag = 0, .object = QString("arrow")});
    EXPECT_EQ(window->canvas().canvas().tool(), Tool::arrow);
    EXPECT_EQ(state(C::arrangePanels), enabled);
    EXPECT_EQ(state(C::removePanelNumbers), enabled);
    EXPECT_EQ(state(C::setLayoutMode, {.tag = 2, .object = {}}), S{.checked = true});
    EXPECT_EQ(state(C::selectTool, {.tag = 0, .object = QString("arrow")}), S{.checked = true});
    EXPECT_EQ(state(C::toggleRulers), S{.checked = true});
    EXPECT_TRUE(window->rulersShown());
}

// The history's items are offered only with a step to take, named after it; their keys
// beep with nothing to take.
TEST_F(EditorCommandsTest, UndoAndRedoAreOfferedOnlyWithAStepAndNameIt)
{
    open(1);
    const auto state = [&](EditorCommand command) { return window->commands().validate(command); };
    using S = MenuItemState;
    // With nothing to take, each item is disabled and titled with the bare verb.
    EXPECT_EQ(state(C::undo), (S{.enabled = false, .title = u"Annulla"_s}));
    EXPECT_EQ(state(C::redo), (S{.enabled = false, .title = u"Ripeti"_s}));

    run(C::rotateRight);
    EXPECT_EQ(state(C::undo), (S{.enabled = true, .title = u"Annulla Ruota a destra"_s}));
    // The counter is reset after the rotation, so the redo with nothing to redo must beep exactly
    // once.
    beeps = 0;
    run(C::redo);
    EXPECT_EQ(beeps, 1);

    const DocumentModel turned = model();
    run(C::undo);
    EXPECT_NE(model(), turned);
    EXPECT_EQ(state(C::undo), (S{.enabled = false, .title = u"Annulla"_s}));
    EXPECT_EQ(state(C::redo), (S{.enabled = true, .title = u"Ripeti Ruota a destra"_s}));
    run(C::redo);
    EXPECT_EQ(model(), turned);
    // Still one beep: the real undo and redo made no sound.
    EXPECT_EQ(beeps, 1);
}

TEST_F(EditorCommandsTest, ACommandDuringAPanelDragKeepsTheDragAsAStepOfItsOwn)
{
    open(2);
    // The select tool makes a press on a panel start dragging it.
    run(C::selectTool, {.tag = 0, .object = QString("select")});
    const DocumentModel before = model();
    // The press lands on panel 1's centre, and the two moves take it 60 points to the right.
    const Point start = frame(before.panels[1]).center();
    mouse(QEvent::MouseButtonPress, start);
    mouse(QEvent::MouseMove, start + Point{30, 0});
    mouse(QEvent::MouseMove, start + Point{60, 0});
    // The drag must still be open when the command arrives, or the test would show nothing.
    ASSERT_TRUE(window->document().editor().isInteracting());

    // Numbering ends the drag; the 60-point move is kept and recorded beneath the numbering step.
    run(C::numberPanels);
    const DocumentModel after = model();
    EXPECT_TRUE(hasNumbers(after));
    EXPECT_GT(after.panels[1].origin.x, before.panels[1].origin.x); // the drag's work is kept
    EXPECT_FALSE(window->document().editor().isInteracting());

    // The rest of the gesture moves nothing and records nothing.
    mouse(QEvent::MouseMove, start + Point{90, 0});
    mouse(QEvent::MouseButtonRelease, start + Point{90, 0});
    EXPECT_EQ(model(), after);
    EXPECT_EQ(history().undoActionName(), "Numera i passaggi");
    // Two undos, first numbering and then the move, bring back the starting model and leave no
    // step, so the gesture made exactly one step.
    window->canvas().canvas().undo();
    EXPECT_EQ(history().undoActionName(), "Sposta pannello");
    EXPECT_EQ(model().panels[1].origin, after.panels[1].origin);
    window->canvas().canvas().undo();
    EXPECT_EQ(model(), before);
    EXPECT_FALSE(history().canUndo());
}

TEST_F(EditorCommandsTest, ACommandWhileASliderMovesTakesTheSlidersChangeIntoItsStep)
{
    open(2);
    const DocumentModel before = model();
    // A live change to the shadow, left open as a slider leaves its change while it moves.
    window->canvas().canvas().changeDocument("Cambia ombra", true,
                                             [](DocumentModel& m) { m.panelShadow = !m.panelShadow; });
    // Unlike a drag, the open change joins the spacing step, so a single undo below takes back
    // both the shadow and the spacing.
    run(C::setSpacing, {.tag = 12, .object = {}});
    EXPECT_FALSE(window->document().editor().isInteracting());
    EXPECT_NE(model().panelShadow, before.panelShadow);
    EXPECT_EQ(model().layout.spacing, 12);
    EXPECT_EQ(history().undoActionName(), "Cambia distanza");
    window->canvas().canvas().undo();
    EXPECT_EQ(model(), before);
    EXPECT_FALSE(history().canUndo());
}

TEST_F(EditorCommandsTest, AddingFilesNamesUnreadableOnesInAnAlertAndMakesAStepForEach)
{
    open(1);
    // The first file's upper-case extension is read like the lower-case one.
    const QString first = folder.filePath("uno.PNG"), third = folder.filePath("tre.png");
    for (const QString& path : {first, third}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(filledImage(60, 40, Qt::red)));
    }
    // The middle path names no file, so it falls between two readable ones.
    host.imagesToAdd = {first, folder.filePath("manca.png"), third};
    const DocumentModel before = model();
    run(C::addImageFromFile);
    // The missing file is named in the alert's text by its name alone, with its native path under
    // a reason in the informative text.
    const auto* alert = window->findChild<QMessageBox*>();
    ASSERT_TRUE(alert && alert->isVisible());
    EXPECT_EQ(alert->text(), "Impossibile aprire «manca.png».");
    EXPECT_EQ(alert->informativeText(),
              "Il file non esiste.\n" + QDir::toNativeSeparators(folder.filePath("manca.png")));
    // Deleting the alert dismisses it.
    delete alert;
    // Both readable files are added despite the failure between them, as two separate steps that
    // two undos take back.
    ASSERT_EQ(model().panels.size(), 3u);
    EXPECT_EQ(history().undoActionName(), "Aggiungi immagine");
    window->canvas().canvas().undo();
    EXPECT_EQ(model().panels.size(), 2u);
    window->canvas().canvas().undo();
    EXPECT_EQ(model(), before);
    // A file that cannot be opened is reported in the alert, not with a beep.
    EXPECT_EQ(beeps, 0);
}

TEST_F(EditorCommandsTest, ARecentShotIsAddedAtItsRecordedDensityOrReportedMissing)
{
    open(1);
    // A reference, so it reads the host's live count after each command.
    const int& missing = host.shotsMissing;
    host.shotDensity = 2.0;
    const DocumentModel before = model();
    // A missing shot, given as a path string, is only counted by the host; the model stays as it
    // was.
    run(C::addRecentShot, {.tag = 0, .object = folder.filePath("sparito.png")});
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(model(), before);

    const QString shot = folder.filePath("scatto.png");
    QFile file(shot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngOf(filledImage(200, 100, Qt::green)));
    file.close();
    // The same command also takes the shot as a file URL.
    run(C::addRecentShot, {.tag = 0, .object = QUrl::fromLocalFile(shot)});
    ASSERT_EQ(model().panels.size(), 2u);
    EXPECT_EQ(frame(model().panels[1]).size.width, 100); // 200 pixels at 2 per point
    EXPECT_EQ(history().undoActionName(), "Aggiungi scatto");
}

TEST_F(EditorCommandsTest, TheAddMenuOffersTheClipboardOnlyWhenItHoldsAPicture)
{
    open(1);
    // Each call searches whatever menu lastMenu returns at that moment, so it is looked up again
    // after every showAddMenu.
    const auto clipboardItem = [&] {
        for (QAction* action : window->commands().lastMenu()->actions())
            if (action->text() == "Dagli appunti")
                return action;
        return static_cast<QAction*>(nullptr);
    };
    QGuiApplication::clipboard()->setText("testo");
    window->commands().showAddMenu(window->canvas().viewport());
    ASSERT_NE(clipboardItem(), nullptr);
    // With text on the clipboard, the item is listed but disabled.
    EXPECT_FALSE(clipboardItem()->isEnabled());

    QGuiApplication::clipboard()->setImage(filledImage(30, 30, Qt::yellow));
    window->commands().showAddMenu(window->canvas().viewport());
    ASSERT_NE(clipboardItem(), nullptr);
    EXPECT_TRUE(clipboardItem()->isEnabled());
    // With a picture on the clipboard, triggering the item adds one panel as one step.
    clipboardItem()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(model().panels.size(), 2u);
    EXPECT_EQ(history().undoActionName(), "Aggiungi immagine");
}

// The pin opens at once at the picture's size, with the document's name, while its
// picture, the document's rendering pixel for pixel, is drawn on the work pool.
TEST_F(EditorCommandsTest, PinningOpensThePinAtOnceAndDrawsItsPictureAside)
{
    open(1);
    const ExportOptions options = ProjectDocument::pictureOptions();
    // The reference picture is rendered directly with the same options the pin uses.
    const QImage rendered = *Exporter::renderImage(model(), window->document().images(), options);
    // Keeping the work pool busy stops the picture from being finished, which shows that size,
    // density and title are known before any drawing.
    BusyWorkPool busy;
    run(C::pinImage);
    ASSERT_EQ(host.pinned.size(), 1u);
    const RecordingEditorHost::Pinned& pinned = host.pinned[0];
    EXPECT_EQ(pinned.pixelSize, rendered.size());
    EXPECT_DOUBLE_EQ(pinned.pixelsPerPoint, Exporter::pixelsPerPoint(model(), options));
    EXPECT_EQ(pinned.title, window->document().displayName());
    EXPECT_FALSE(pinned.picture.isFinished()) << "drawn on the interface thread";
    // Once the pool is free, the picture must finish and match the direct rendering pixel for
    // pixel.
    busy.release();
    ASSERT_TRUE(waitUntil([&] { return pinned.picture.isFinished(); }));
    ASSERT_TRUE(pinned.picture.result());
    EXPECT_EQ(pinned.picture.result()->shown, rendered);
    EXPECT_FALSE(pinned.picture.result()->whole) << "held whole";
    EXPECT_EQ(beeps, 0);
}

} // namespace

TEST_F(EditorCommandsTest, AWindowShotIsOfferedOnlyWhereTheSessionTakesWindows)
{
    open(1);
    const auto windowItem = [&] {
        for (QAction* action : window->commands().lastMenu()->actions())
            if (action->text() == "Scatto di una finestra…")
                return action;
        return static_cast<QAction*>(nullptr);
    };
    // Without window capture, the reason given here becomes the disabled item's tooltip, and the
    // menu shows tooltips.
    host.screens.setCapabilities(
        ScreenCapabilities().without(ScreenCapability::windowCapture, u"Nessuna finestra in questa sessione."_s));
    window->commands().showAddMenu(window->canvas().viewport());
    ASSERT_NE(windowItem(), nullptr);
    EXPECT_FALSE(windowItem()->isEnabled());
    EXPECT_EQ(windowItem()->toolTip(), "Nessuna finestra in questa sessione.");
    EXPECT_TRUE(window->commands().lastMenu()->toolTipsVisible());
    // Running the command anyway beeps and captures nothing.
    run(C::addWindowCapture);
    EXPECT_EQ(host.windowCaptures, 0);
    EXPECT_EQ(beeps, 1);

    // Empty capabilities enable the item again, and one run asks the host for one capture.
    host.screens.setCapabilities({});
    window->commands().showAddMenu(window->canvas().viewport());
    EXPECT_TRUE(windowItem()->isEnabled());
    run(C::addWindowCapture);
    EXPECT_EQ(host.windowCaptures, 1);
}
