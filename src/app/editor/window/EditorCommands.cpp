/*
 * Runs and validates the editor window's commands. Each EditorCommand indexes, by its numeric
 * value, a row of handlers holding a member to run it and one to judge its menu state, and
 * static_asserts hold both tables to the enumeration's order. trigger validates first and beeps
 * rather than running a disabled command; validate checks the screen capability a command needs
 * before asking its own validator. Menu items and shortcut actions carry their command and
 * argument as a Qt property, so refresh can revalidate each item and commandOf recognise it, and
 * their triggers reach the window through a QPointer. Model edits go through perform, each as one
 * named step.
 */
#include "app/editor/window/EditorCommands.h"

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/canvas/TextSessionEditor.h"
#include "app/editor/document/PictureFile.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/editor/inspectors/PropertyColumn.h"
#include "app/editor/tools/Tool.h"
#include "app/editor/window/EditorHost.h"
#include "app/editor/window/EditorToolbar.h"
#include "app/editor/window/EditorWindow.h"
#include "app/editor/window/GuideExportDialog.h"
#include "app/editor/window/ShareMenu.h"
#include "app/editor/window/ToolButton.h"
#include "app/support/Beeper.h"
#include "app/support/EditorSettings.h"
#include "app/support/ImageDrag.h"
#include "app/support/MenuItems.h"
#include "app/support/OpenFailures.h"
#include "app/support/PinnedPicture.h"
#include "app/support/Settings.h"
#include "core/document/PanelComposition.h"
#include "core/document/StepNumbers.h"
#include "core/imaging/Exporter.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/WorkPool.h"

#include <QCoro/QCoroFuture>

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <array>
#include <type_traits>

namespace vorlix {

using namespace Qt::StringLiterals;

namespace {

// The argument's tag is an index into this array, both when setting the mode and when checking it,
// so its order fixes which tag means which mode.
constexpr std::array layoutModes{PanelLayout::Mode::vertical, PanelLayout::Mode::horizontal, PanelLayout::Mode::grid};

// Whether a picture may be made from the clipboard, as far as is known without waiting on
// its holder; while that is not yet known, the item is offered and the paste finds out.
bool clipboardHoldsImage(Pasteboard::Clipboard& clipboard)
{
    const std::optional<Pasteboard::Offered> offered = clipboard.offered();
    // An unknown offer (nullopt) counts as holding an image, so the item stays offered until the
    // paste itself finds out.
    return !offered || offered->image;
}

// The clipboard's picture or image files added to `document`, read while its window goes
// on answering; a beep when there are none.
QCoro::Task<void> addPasted(Pasteboard::Clipboard& clipboard, QPointer<ProjectDocument> document,
                            QPointer<QWidget> window)
{
    // Two waits, for the offer and then for the reading; the document may be gone by then, so it
    // is checked before anything is added.
    const std::optional<Pasted> pasted = co_await readPasted(co_await clipboard.offer());
    if (!document)
        co_return;
    if (pasted)
        document->addPasted(*pasted, window);
    else
        Beeper::beep();
}

} // namespace

// The command an item runs, kept on the item as a property.
struct CarriedEditorCommand {
    EditorCommand command;
    CommandArgument argument;
};

} // namespace vorlix

// Lets QVariant hold the struct, which fromValue, canConvert and value rely on below.
Q_DECLARE_METATYPE(vorlix::CarriedEditorCommand)

namespace vorlix {

namespace {

// The property name that marks an item as carrying a command; items without it are not this
// class's.
constexpr const char* commandProperty = "vorlixEditorCommand";

using C = EditorCommand;
using H = EditorCommands;
using A = CanvasClipboard::EditAction;

// One row per command, in the order of the enumeration.
constexpr std::array handlers = std::to_array<EditorCommands::Handling>({
    {.command = C::closeWindow, .run = &H::closeWindow, .validate = &H::always},
    {.command = C::saveDocument, .run = &H::saveDocument, .validate = &H::always},
    {.command = C::saveDocumentAs, .run = &H::saveDocumentAs, .validate = &H::always},
    {.command = C::copyImage, .run = &H::copyImage, .validate = &H::always},
    {.command = C::exportImage, .run = &H::exportImage, .validate = &H::always},
    {.command = C::shareImage, .run = &H::shareImage, .validate = &H::always},
    {.command = C::pageSetup, .run = &H::pageSetup, .validate = &H::always},
    {.command = C::print, .run = &H::print, .validate = &H::always},
    {.command = C::undo, .run = &H::undo, .validate = &H::undoState},
    {.command = C::redo, .run = &H::redo, .validate = &H::redoState},
    {.command = C::cut, .run = &H::onCanvas<&CanvasClipboard::cut>, .validate = &H::canvasState<A::cut>},
    {.command = C::copy, .run = &H::onCanvas<&CanvasClipboard::copy>, .validate = &H::canvasState<A::copy>},
    {.command = C::paste, .run = &H::onCanvas<&CanvasClipboard::paste>, .validate = &H::canvasState<A::paste>},
    {.command = C::deleteSelection,
     .run = &H::onCanvas<&CanvasSelection::deleteSelection>,
     .validate = &H::canvasState<A::deleteSelection>},
    {.command = C::selectAll,
     .run = &H::onCanvas<&CanvasSelection::selectAll>,
     .validate = &H::canvasState<A::selectAll>},
    {.command = C::selectTool, .run = &H::selectTool, .validate = &H::toolState},
    {.command = C::addImageFromFile, .run = &H::addImageFromFile, .validate = &H::always},
    {.command = C::addRecentShot, .run = &H::addRecentShot, .validate = &H::always},
    {.command = C::addNewCapture, .run = &H::addNewCapture, .validate = &H::always},
    {.command = C::addWindowCapture, .run = &H::addWindowCapture, .validate = &H::always},
    {.command = C::addFromClipboard, .run = &H::addFromClipboard, .validate = &H::always},
    {.command = C::setLayoutMode, .run = &H::setLayoutMode, .validate = &H::layoutModeState},
    {.command = C::setSpacing, .run = &H::setSpacing, .validate = &H::spacingState},
    {.command = C::arrangePanels, .run = &H::arrangePanels, .validate = &H::arrangeState},
    {.command = C::numberPanels, .run = &H::numberPanels, .validate = &H::always},
    {.command = C::removePanelNumbers, .run = &H::removePanelNumbers, .validate = &H::numbersState},
    {.command = C::rotateLeft, .run = &H::rotateLeft, .validate = &H::always},
    {.command = C::rotateRight, .run = &H::rotateRight, .validate = &H::always},
    {.command = C::flipHorizontally, .run = &H::flipHorizontally, .validate = &H::always},
    {.command = C::flipVertically, .run = &H::flipVertically, .validate = &H::always},
    {.command = C::showDocumentSettings, .run = &H::showDocumentSettings, .validate = &H::always},
    {.command = C::exportGuide, .run = &H::exportGuide, .validate = &H::always},
    {.command = C::pinImage, .run = &H::pinImage, .validate = &H::always},
    {.command = C::zoomIn, .run = &H::zoomIn, .validate = &H::always},
    {.command = C::zoomOut, .run = &H::zoomOut, .validate = &H::always},
    {.command = C::zoomActualSize, .run = &H::zoomActualSize, .validate = &H::always},
    {.command = C::zoomToFit, .run = &H::zoomToFit, .validate = &H::always},
    {.command = C::toggleRulers, .run = &H::toggleRulers, .validate = &H::rulersState},
});
// The rows of facts are held to the enumeration here rather than below their table, beside
// the handlers: a library that fails stops the build, and the window's commands are built
// on the tools' library, so one compile names a new command's missing row in both tables.
static_assert(everyEnumeratorHasItsRow<editorCommands::rows, &EditorCommandRow::command>(),
              "one row per EditorCommand, in the enumeration's order");
// The checks happen at compile time, so a command added to the enumeration without its handler row
// stops the build.
static_assert(everyEnumeratorHasItsRow<handlers, &EditorCommands::Handling::command>(),
              "one handler row per EditorCommand, in the enumeration's order");

// Plain indexing relies on the order the assertions check: copyImage, the fourth enumerator, finds
// handlers[3].
const EditorCommands::Handling& handling(EditorCommand command) { return handlers[std::size_t(command)]; }

// "Annulla Sposta pannello": the history item's title and the name of its step, if any.
QString namedStep(EditorCommand command, const QString& actionName)
{
    // An undo whose step is named "Sposta pannello" reads "Annulla Sposta pannello"; an unnamed
    // step gives the bare title.
    return actionName.isEmpty() ? commandTitle(command) : commandTitle(command) + u' ' + actionName;
}

} // namespace

EditorCommands::EditorCommands(EditorWindow& window) : m_window(window) {}

void EditorCommands::trigger(EditorCommand command, const CommandArgument& argument)
{
    // A key or a stale menu can still send a command that has nothing to act on.
    if (!validate(command, argument).enabled) {
        // Keys and stale menus bypass the enabled state of items, so the check is repeated here.
        Beeper::beep();
        return;
    }
    (this->*handling(command).run)(argument);
}

MenuItemState EditorCommands::validate(EditorCommand command, const CommandArgument& argument) const
{
    // A missing screen capability disables the command with the reason as tool tip, and the
    // command's own validator is never asked.
    if (const std::optional<ScreenCapability> needed = row(command).needs) {
        const ScreenCapabilities capabilities = m_window.host().capabilities();
        if (!capabilities.has(*needed))
            return {.enabled = false, .toolTip = capabilities.whyNot(*needed)};
    }
    return (this->*handling(command).validate)(argument);
}

QAction* EditorCommands::menuItem(EditorCommand command, QObject* parent, const CommandArgument& argument,
                                  const QString& title)
{
    QAction* item = commandMenuItem(command, parent, title);
    // The carried command and argument let refresh revalidate the item and commandOf identify it
    // later.
    item->setProperty(commandProperty, QVariant::fromValue(CarriedEditorCommand{command, argument}));
    QPointer<EditorWindow> window(&m_window);
    // The connection lives with the item, and the QPointer lets a trigger after the window's
    // deletion do nothing.
    QObject::connect(item, &QAction::triggered, item, [window, command, argument] {
        if (window)
            window->commands().trigger(command, argument);
    });
    return item;
}

void EditorCommands::refresh(QMenu& menu) const
{
    for (QAction* item : menu.actions()) {
        const QVariant carried = item->property(commandProperty);
        // Separators, submenus and plain actions without the property are left as they are.
        if (!carried.canConvert<CarriedEditorCommand>())
            continue;
        const auto [command, argument] = carried.value<CarriedEditorCommand>();
        const MenuItemState state = validate(command, argument);
        item->setEnabled(state.enabled);
        // Only the fields the state sets change the item: an unset tool tip or check mark leaves
        // the previous one.
        if (state.toolTip)
            item->setToolTip(*state.toolTip);
        if (state.checked)
            setMenuItemChecked(*item, *state.checked);
        // The new title keeps the command's key shown, as when undo's title follows the step now
        // on top.
        if (state.title)
            item->setText(titleWithKey(*state.title, commandKey(command)));
    }
}

std::optional<EditorCommand> EditorCommands::commandOf(const QAction& item)
{
    const QVariant carried = item.property(commandProperty);
    if (!carried.canConvert<CarriedEditorCommand>())
        return std::nullopt;
    return carried.value<CarriedEditorCommand>().command;
}

void EditorCommands::addKeys(QWidget& window)
{
    // One window action per command that has keys, so shortcuts work without any menu; rows with
    // only none placeholders add nothing, and the argument is always empty.
    for (const EditorCommandRow& row : editorCommands::rows) {
        QList<QKeySequence> keys;
        for (const QKeyCombination key : row.keys)
            if (key != editorCommands::none)
                keys << QKeySequence(key);
        if (keys.isEmpty())
            continue;
        auto* action = new QAction(commandTitle(row.command), &window);
        action->setShortcuts(keys);
        action->setProperty(commandProperty, QVariant::fromValue(CarriedEditorCommand{row.command, {}}));
        QObject::connect(action, &QAction::triggered, &window, [this, command = row.command] { trigger(command); });
        window.addAction(action);
    }
}

// ---- The model commands ---------------------------------------------------------------------

void EditorCommands::perform(const QString& actionName, const DocumentEditor::Mutation& edit)
{
    // Every model command goes through here, so each becomes one undo step under its action name.
    m_window.canvas().canvas().changeDocument(actionName, false, edit);
}

void EditorCommands::setLayoutMode(const CommandArgument& argument)
{
    // The tag is clamped to the table's range: a tag of -1 chooses vertical and a tag of 5 chooses
    // grid.
    const PanelLayout::Mode mode = layoutModes[std::size_t(std::clamp(argument.tag, 0, 2))];
    perform(u"Cambia disposizione"_s, [mode](DocumentModel& doc) {
        doc.layout.mode = mode;
        layoutAutomaticPanels(doc);
    });
    // The automatic panels are laid out again, which can change the picture's outline, so the view
    // refits.
    m_window.zoomToFit();
}

void EditorCommands::setSpacing(const CommandArgument& argument)
{
    // The tag is the spacing itself, 12 becoming 12.0; spacingState compares in the same way.
    const double spacing = double(argument.tag);
    perform(u"Cambia distanza"_s, [spacing](DocumentModel& doc) {
        doc.layout.spacing = spacing;
        layoutAutomaticPanels(doc);
    });
}

void EditorCommands::arrangePanels(const CommandArgument&)
{
    perform(commandTitle(C::arrangePanels), [](DocumentModel& doc) { vorlix::arrangePanels(doc); });
    m_window.zoomToFit();
}

void EditorCommands::numberPanels(const CommandArgument&)
{
    const Style style = m_window.canvas().canvas().numberStyle();
    DocumentModel trial = m_window.canvas().canvas().editor().model();
    // Numbering is tried on a copy first, so a document with nothing to number beeps instead of
    // recording an empty step.
    if (addStepNumbers(trial, style) == 0) {
        Beeper::beep(); // every panel already carries its number, or there is none
        return;
    }
    perform(commandTitle(C::numberPanels), [&style](DocumentModel& doc) { addStepNumbers(doc, style); });
}

void EditorCommands::removePanelNumbers(const CommandArgument&)
{
    perform(commandTitle(C::removePanelNumbers), [](DocumentModel& doc) { removeStepNumbers(doc); });
}

void EditorCommands::turnTarget(const QString& actionName,
                                const std::function<void(DocumentModel&, const QUuid&)>& turn)
{
    const std::optional<QUuid> target = m_window.canvas().canvas().selection().targetPanelID();
    // Rotating and flipping need a target panel from the selection; without one the command only
    // beeps.
    if (!target) {
        Beeper::beep();
        return;
    }
    perform(actionName, [&](DocumentModel& doc) { turn(doc, *target); });
}

void EditorCommands::rotateLeft(const CommandArgument&)
{
    // The flag picks the direction: rotatePanel turns right when true, and flipPanel flips
    // horizontally when true, as the four commands below pair them.
    turnTarget(commandTitle(C::rotateLeft), [](DocumentModel& doc, const QUuid& id) { rotatePanel(doc, id, false); });
}

void EditorCommands::rotateRight(const CommandArgument&)
{
    turnTarget(commandTitle(C::rotateRight), [](DocumentModel& doc, const QUuid& id) { rotatePanel(doc, id, true); });
}

void EditorCommands::flipHorizontally(const CommandArgument&)
{
    turnTarget(commandTitle(C::flipHorizontally),
               [](DocumentModel& doc, const QUuid& id) { flipPanel(doc, id, true); });
}

void EditorCommands::flipVertically(const CommandArgument&)
{
    turnTarget(commandTitle(C::flipVertically), [](DocumentModel& doc, const QUuid& id) { flipPanel(doc, id, false); });
}

// ---- The file, the history and the canvas's edits ---------------------------------------

void EditorCommands::closeWindow(const CommandArgument&) { m_window.close(); }

// The flag asks for a new location: false here, true for saveDocumentAs.
void EditorCommands::saveDocument(const CommandArgument&) { m_window.saveDocument(false); }

void EditorCommands::saveDocumentAs(const CommandArgument&) { m_window.saveDocument(true); }

void EditorCommands::pageSetup(const CommandArgument&) { m_window.document().showPageLayoutDialog(&m_window); }

void EditorCommands::print(const CommandArgument&) { m_window.document().showPrintDialog(&m_window); }

void EditorCommands::undo(const CommandArgument&) { m_window.undo(); }

void EditorCommands::redo(const CommandArgument&) { m_window.redo(); }

template <auto edit>
void EditorCommands::onCanvas(const CommandArgument&)
{
    Canvas& canvas = m_window.canvas().canvas();
    // The member's class picks the object: cut, copy and paste run on the canvas's clipboard,
    // deleteSelection and selectAll on its selection.
    if constexpr (std::is_invocable_v<decltype(edit), CanvasClipboard&>)
        (canvas.clipboard().*edit)();
    else
        (canvas.selection().*edit)();
}

// While in-place text is being edited, undo and redo act on the typing's own history.
MenuItemState EditorCommands::undoState(const CommandArgument&) const
{
    // While typing in place, the text document's own undo stack decides, and the title carries no
    // step name.
    if (const TextSessionEditor* typing = m_window.m_canvas->textEditor())
        return {.enabled = typing->document()->isUndoAvailable(), .title = commandTitle(EditorCommand::undo)};
    const DocumentHistory& history = m_window.m_document->editor().history();
    // Otherwise the document's history decides, and its title names the step that would be undone.
    return {.enabled = history.canUndo(), .title = namedStep(EditorCommand::undo, history.undoActionName())};
}

MenuItemState EditorCommands::redoState(const CommandArgument&) const
{
    if (const TextSessionEditor* typing = m_window.m_canvas->textEditor())
        return {.enabled = typing->document()->isRedoAvailable(), .title = commandTitle(EditorCommand::redo)};
    const DocumentHistory& history = m_window.m_document->editor().history();
    return {.enabled = history.canRedo(), .title = namedStep(EditorCommand::redo, history.redoActionName())};
}

template <auto action>
MenuItemState EditorCommands::canvasState(const CommandArgument&) const
{
    // Every canvas edit, including the selection's, is judged by the clipboard's validateMenuItem
    // with the matching action.
    return {.enabled = m_window.m_canvas->canvas().clipboard().validateMenuItem(action), .checked = std::nullopt};
}

// ---- Tools, rulers, settings ---------------------------------------------------------------

void EditorCommands::selectTool(const CommandArgument& argument)
{
    // The argument must be a tool's name as a string; any other type, or a name toolNamed does not
    // know, does nothing.
    if (argument.object.typeId() != QMetaType::QString)
        return;
    if (const std::optional<Tool> tool = toolNamed(argument.object.toString()))
        m_window.canvas().canvas().setTool(*tool);
}

void EditorCommands::toggleRulers(const CommandArgument&)
{
    // The setting is flipped and stored first; updateRulers then shows or hides them to match.
    m_window.m_settings.set(setting::showRulers, !m_window.m_settings.get(setting::showRulers));
    m_window.updateRulers();
}

void EditorCommands::showDocumentSettings(const CommandArgument&)
{
    m_window.canvas().canvas().showDocumentSettings();
    // Both the canvas and the column are told, so the document's options appear in the column.
    m_window.column().showOptions();
}

void EditorCommands::zoomIn(const CommandArgument&) { m_window.zoomIn(); }
void EditorCommands::zoomOut(const CommandArgument&) { m_window.zoomOut(); }
void EditorCommands::zoomActualSize(const CommandArgument&) { m_window.zoomActualSize(); }
void EditorCommands::zoomToFit(const CommandArgument&) { m_window.zoomToFit(); }

// ---- Adding pictures -----------------------------------------------------------------------

void EditorCommands::addImageFromFile(const CommandArgument&)
{
    QPointer<EditorWindow> window(&m_window);
    // The window may close before the choice returns, so the paths are only added while it still
    // exists.
    const auto done = [window](const QStringList& paths) {
        if (window)
            window->commands().addFiles(paths);
    };
    m_window.host().chooseImagesToAdd(&m_window, done);
}

void EditorCommands::addFiles(const QStringList& paths) { m_window.document().addImageFiles(paths, &m_window); }

QCoro::Task<void> EditorCommands::addRecentShotFile(QString path)
{
    QPointer<EditorWindow> window(&m_window);
    const QFuture<std::variant<ImageCoding::AdmittedPicture, QString>> reading = PictureFile::readSoon(path);
    // The file is read through a future while the window goes on answering; the window is checked
    // again once the reading ends.
    const std::variant<ImageCoding::AdmittedPicture, QString> read = co_await reading;
    if (!window)
        co_return;
    if (const auto* reason = std::get_if<QString>(&read)) {
        // A missing shot gets the host's own message; any other failure is shown with its path
        // through OpenFailures.
        if (*reason == OpenFailures::missingReason)
            window->host().showShotMissing();
        else
            OpenFailures::show({{path, *reason}}, window);
        co_return;
    }
    const std::optional<double> pixelsPerPoint = window->host().shotPixelsPerPoint(path);
    window->document().addImage(std::get<ImageCoding::AdmittedPicture>(read), u"png"_s, pixelsPerPoint,
                                u"Aggiungi scatto"_s);
}

void EditorCommands::addRecentShot(const CommandArgument& argument)
{
    QString path;
    // A local file URL or a plain string give the path; anything else leaves it empty and nothing
    // is added.
    if (argument.object.typeId() == QMetaType::QUrl && argument.object.toUrl().isLocalFile())
        path = argument.object.toUrl().toLocalFile();
    else if (argument.object.typeId() == QMetaType::QString)
        path = argument.object.toString();
    // The coroutine is started and not awaited; it carries on by itself after its first wait.
    if (!path.isEmpty())
        addRecentShotFile(path);
}

void EditorCommands::addNewCapture(const CommandArgument&) { m_window.host().captureArea(m_window.document()); }

void EditorCommands::addWindowCapture(const CommandArgument&) { m_window.host().captureWindows(m_window.document()); }

void EditorCommands::addFromClipboard(const CommandArgument&)
{
    m_window.canvas().canvas().sessions().commitTextEditing();
    m_window.canvas().canvas().endContinuousChange();
    // Typing is committed and a running change ended first, so they are finished before the pasted
    // pictures are added.
    addPasted(m_window.host().clipboard(), &m_window.document(), &m_window);
}

QMenu* EditorCommands::lastMenu() const { return m_lastMenu; }

void EditorCommands::popUp(QMenu* menu, QWidget* anchor, QPoint at)
{
    // Only the latest pop-up is kept; the previous one is deleted later rather than at once, so
    // one still busy with its own event is not destroyed under it.
    if (m_lastMenu)
        m_lastMenu->deleteLater();
    m_lastMenu = menu;
    menu->popup(anchor->mapToGlobal(at));
}

void EditorCommands::showAddMenu(QWidget* anchor)
{
    if (!anchor)
        return;
    auto* menu = new QMenu(&m_window);
    menu->setToolTipsVisible(true);
    QPointer<EditorWindow> window(&m_window);
    // Plain items, titled for this menu, disabled with the reason where the session does
    // not allow them.
    const auto add = [&](EditorCommand command, const QString& title = {}) {
        QAction* action = menu->addAction(title.isEmpty() ? commandTitle(command) : title);
        // Validated once, as the menu is built; the items are not refreshed while it stays open.
        if (const MenuItemState state = validate(command); !state.enabled) {
            action->setEnabled(false);
            if (state.toolTip)
                action->setToolTip(*state.toolTip);
        }
        QObject::connect(action, &QAction::triggered, &m_window, [window, command] {
            if (window)
                window->commands().trigger(command);
        });
        return action;
    };
    add(EditorCommand::addNewCapture, u"Nuovo scatto d'area…"_s);
    add(EditorCommand::addWindowCapture);
    menu->addSeparator();
    add(EditorCommand::addImageFromFile, u"Immagine da file…"_s);
    // When the clipboard is known to hold no image, the item appears disabled and is not connected
    // to anything.
    if (clipboardHoldsImage(m_window.host().clipboard()))
        add(EditorCommand::addFromClipboard);
    else
        menu->addAction(commandTitle(EditorCommand::addFromClipboard))->setEnabled(false);
    QMenu* recent = menu->addMenu(u"Scatto recente"_s);
    // A chosen recent shot goes through trigger with its path as argument, so it meets the same
    // validation as every command.
    m_window.host().fillRecentShots(*recent, [window](const QString& path) {
        if (window)
            window->commands().trigger(EditorCommand::addRecentShot, {.object = path});
    });
    // The menu opens 4 pixels below the anchor's lower left corner.
    popUp(menu, anchor, QPoint(0, anchor->rect().height() + 4));
}

// ---- The picture ---------------------------------------------------------------------------

void EditorCommands::copyImage(const CommandArgument&)
{
    m_window.canvas().canvas().sessions().commitTextEditing();
    // Committing first puts text still being typed into the copied picture.
    m_window.document().copyImageToPasteboard(m_window.host().clipboard(), &m_window);
}

void EditorCommands::exportImage(const CommandArgument&) { m_window.exportImage(); }

void EditorCommands::exportGuide(const CommandArgument&)
{
    m_window.canvas().canvas().sessions().commitTextEditing();
    GuideExportDialog::show(m_window.document(), &m_window);
}

void EditorCommands::pinImage(const CommandArgument&)
{
    m_window.canvas().canvas().sessions().commitTextEditing();
    ProjectDocument& document = m_window.document();
    const DocumentModel& model = document.model();
    const ExportOptions options = ProjectDocument::pictureOptions();
    const auto size = Exporter::bitmapSize(model, options);
    const auto* pixels = std::get_if<Exporter::PixelSize>(&size);
    // When bitmapSize gives no pixel size, no pin is made and the command beeps.
    if (!pixels) {
        Beeper::beep();
        return;
    }
    // The pin opens at once; its picture is drawn on the work pool, reading the images
    // through an access that shares the document's decodes and outlives it.
    Pasteboard::Drawing drawing{model, std::make_shared<const ImageStore::Access>(document.images().access()), options};
    // The pin gets its pixel size, truncated to whole pixels, its scale and its name at once; the
    // future from the work pool delivers the picture later.
    m_window.host().pin(QSize(int(pixels->width), int(pixels->height)), Exporter::pixelsPerPoint(model, options),
                        document.displayName(),
                        onWorkPool([drawing = std::move(drawing)] { return pinnedPicture(drawing); }));
}

std::optional<std::pair<QByteArray, QString>> EditorCommands::annotatedImageFile()
{
    m_window.canvas().canvas().sessions().commitTextEditing();
    // An export that fails yields nothing, so a drag finds no image and does not start.
    const std::optional<QByteArray> data = m_window.document().exportData(ProjectDocument::pictureOptions());
    if (!data)
        return std::nullopt;
    return std::pair{*data, m_window.document().imageName()};
}

void EditorCommands::shareImage(const CommandArgument&)
{
    ToolButton* button = m_window.toolbar().shareButton();
    // A share button that is missing or hidden gives no anchor, and share falls back to the
    // central widget.
    share(button && button->isVisible() ? button : nullptr);
}

void EditorCommands::share(QWidget* anchor)
{
    // The picture is made only when an entry is chosen; an empty document has none to offer.
    if (m_window.document().model().panels.empty()) {
        Beeper::beep();
        return;
    }
    QPointer<EditorWindow> window(&m_window);
    // The picture is made only once an entry is chosen, through this callback.
    ShareMenu::popUp(anchor ? anchor : m_window.centralWidget(), [window] {
        using Made = std::optional<std::pair<QByteArray, QString>>;
        // When the window is already gone, an empty ready future tells the menu there is nothing
        // to share.
        if (!window)
            return QtFuture::makeReadyFuture(Made());
        window->canvas().canvas().sessions().commitTextEditing();
        return window->document().pictureSoon().then(
            [name = window->document().imageName()](const std::optional<QByteArray>& png) -> Made {
                if (!png)
                    return std::nullopt;
                return std::pair{*png, name};
            });
    });
}

// ---- Menu validation -----------------------------------------------------------------------

MenuItemState EditorCommands::toolState(const CommandArgument& argument) const
{
    // A non-string argument gets a default state, with none of its fields set.
    if (argument.object.typeId() != QMetaType::QString)
        return {};
    // Checked when the argument names the current tool in its raw form.
    return {.checked = argument.object.toString() == rawValue(m_window.canvas().canvas().tool())};
}

MenuItemState EditorCommands::rulersState(const CommandArgument&) const
{
    return {.checked = m_window.m_settings.get(setting::showRulers)};
}

MenuItemState EditorCommands::layoutModeState(const CommandArgument& argument) const
{
    const auto found =
        std::find(layoutModes.begin(), layoutModes.end(), m_window.canvas().canvas().editor().model().layout.mode);
    // The current mode's index in the table is compared with the tag; a mode missing from the
    // table gives index 3, which no tag from 0 to 2 matches.
    return {.checked = argument.tag == int(found - layoutModes.begin())};
}

MenuItemState EditorCommands::spacingState(const CommandArgument& argument) const
{
    // Exact comparison: tag 10 is checked only while the spacing is exactly 10.0.
    return {.checked = m_window.canvas().canvas().editor().model().layout.spacing == double(argument.tag)};
}

MenuItemState EditorCommands::arrangeState(const CommandArgument&) const
{
    // Arranging is offered only with at least two panels.
    return {.enabled = m_window.canvas().canvas().editor().model().panels.size() > 1, .checked = std::nullopt};
}

MenuItemState EditorCommands::numbersState(const CommandArgument&) const
{
    return {.enabled = hasNumbers(m_window.canvas().canvas().editor().model()), .checked = std::nullopt};
}

} // namespace vorlix
