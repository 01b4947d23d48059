#pragma once
// What the commands of an editor window do (EditorCommand.h has their titles, pictures and
// keys): closing, tools, rulers, adding pictures, the panel layout, numbering, turning and mirroring
// panels, the document settings, pinning, sharing, copying, exporting, saving and printing
// the picture, the history, the canvas's clipboard and zoom. Each command has one row of
// `handlers` with its handler and its check of whether its menu item is enabled, ticked
// and titled now. Every change of the document is one named undo step. Main thread only.
//
// The window's keys, its menu bar's items of these commands and the buttons of its bars all
// run them through `trigger`. The pieces that belong to the application shell (captures,
// the history, pins, the chooser of pictures to add) are asked of the window's EditorHost.

#include "app/editor/tools/EditorCommand.h"
#include "core/model/DocumentEditor.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class QAction;
class QImage;
class QMenu;
class QWidget;

namespace vorlix {

class Canvas;
class CanvasView;
class EditorWindow;
class ProjectDocument;

// What a menu item gives its command besides the command itself.
struct CommandArgument {
    int tag = 0;
    // A tool's case name for selectTool, a shot's file path (or file URL) for addRecentShot.
    QVariant object;
};

// A menu item as its command wants it shown; `checked` empty leaves the tick as it is,
// `title` empty leaves the row's title.
struct MenuItemState {
    bool enabled = true;
    std::optional<bool> checked = std::nullopt;
    std::optional<QString> title = std::nullopt;
    // Why a disabled item cannot act, where that is not plain to see.
    std::optional<QString> toolTip = std::nullopt;

    bool operator==(const MenuItemState&) const = default;
};

class EditorCommands {
public:
    using Handler = void (EditorCommands::*)(const CommandArgument&);
    using Validator = MenuItemState (EditorCommands::*)(const CommandArgument&) const;
    struct Handling {
        EditorCommand command;
        Handler run;
        Validator validate;
    };

    explicit EditorCommands(EditorWindow& window);

    // Runs the command when it can act now; a beep when it cannot (nothing to act on). A
    // command that finds nothing to act on beeps too.
    void trigger(EditorCommand command, const CommandArgument& argument = {});
    // Enabled, ticked and titled state of the command's menu item.
    MenuItemState validate(EditorCommand command, const CommandArgument& argument = {}) const;

    // A menu item that runs `command` with `argument`, shown as its row says (with
    // `title` instead of the row's title when given); it belongs to `parent`.
    QAction* menuItem(EditorCommand command, QObject* parent, const CommandArgument& argument = {},
                      const QString& title = {});
    // Brings the items of `menu` made by menuItem in line with their commands' states.
    void refresh(QMenu& menu) const;
    // The command an item made here (by menuItem or as a window key) runs; none for others.
    static std::optional<EditorCommand> commandOf(const QAction& item);
    // Gives `window` one action per command that has keys, running it on its keys.
    void addKeys(QWidget& window);

    // ---- Handlers
    void closeWindow(const CommandArgument& = {});
    void saveDocument(const CommandArgument& = {});
    void saveDocumentAs(const CommandArgument& = {});
    void pageSetup(const CommandArgument& = {});
    void print(const CommandArgument& = {});
    void undo(const CommandArgument& = {});
    void redo(const CommandArgument& = {});
    // Runs an edit of the canvas's selection or clipboard: a member of CanvasSelection or
    // CanvasClipboard.
    template <auto edit>
    void onCanvas(const CommandArgument& = {});
    void selectTool(const CommandArgument& argument);
    void toggleRulers(const CommandArgument& = {});
    void addImageFromFile(const CommandArgument& = {});
    void addRecentShot(const CommandArgument& argument);
    void addNewCapture(const CommandArgument& = {});
    void addWindowCapture(const CommandArgument& = {});
    void addFromClipboard(const CommandArgument& = {});
    void setLayoutMode(const CommandArgument& argument);
    void setSpacing(const CommandArgument& argument);
    void arrangePanels(const CommandArgument& = {});
    void numberPanels(const CommandArgument& = {});
    void removePanelNumbers(const CommandArgument& = {});
    void rotateLeft(const CommandArgument& = {});
    void rotateRight(const CommandArgument& = {});
    void flipHorizontally(const CommandArgument& = {});
    void flipVertically(const CommandArgument& = {});
    void showDocumentSettings(const CommandArgument& = {});
    void exportGuide(const CommandArgument& = {});
    void pinImage(const CommandArgument& = {});
    void shareImage(const CommandArgument& = {});
    void copyImage(const CommandArgument& = {});
    void exportImage(const CommandArgument& = {});
    void zoomIn(const CommandArgument& = {});
    void zoomOut(const CommandArgument& = {});
    void zoomActualSize(const CommandArgument& = {});
    void zoomToFit(const CommandArgument& = {});

    // ---- Validators
    MenuItemState always(const CommandArgument&) const { return {}; }
    MenuItemState undoState(const CommandArgument&) const;
    MenuItemState redoState(const CommandArgument&) const;
    // Whether the canvas can run the edit `action` (a CanvasClipboard::EditAction).
    template <auto action>
    MenuItemState canvasState(const CommandArgument&) const;
    MenuItemState toolState(const CommandArgument& argument) const;
    MenuItemState rulersState(const CommandArgument&) const;
    MenuItemState layoutModeState(const CommandArgument& argument) const;
    MenuItemState spacingState(const CommandArgument& argument) const;
    MenuItemState arrangeState(const CommandArgument&) const;
    MenuItemState numbersState(const CommandArgument&) const;

    // One change of the document as one undo step named `actionName`, made by the canvas
    // (`Canvas::changeDocument`): a change made while the canvas holds an interaction open
    // (a drag, a slider) ends that interaction with this change on top of what it did so
    // far, as one step under this name.
    void perform(const QString& actionName, const DocumentEditor::Mutation& edit);
    // The add button's menu, popped up under `anchor`; "Dagli appunti" is disabled while
    // the clipboard holds no picture.
    void showAddMenu(QWidget* anchor);
    // The share menu under `anchor`, else near the window's bottom right.
    void share(QWidget* anchor);
    // The annotated picture as PNG with the document's picture name; nothing when it
    // cannot be made.
    std::optional<std::pair<QByteArray, QString>> annotatedImageFile();
    // The last menu shown by showAddMenu or share (for tests); it lives until the next.
    QMenu* lastMenu() const;

private:
    void addFiles(const QStringList& paths);
    // The history shot's file, read on the work pool when large, as a new panel.
    QCoro::Task<void> addRecentShotFile(QString path);
    void turnTarget(const QString& actionName, const std::function<void(DocumentModel&, const QUuid&)>& turn);
    void popUp(QMenu* menu, QWidget* anchor, QPoint at);

    EditorWindow& m_window;
    // A child of the window, deleted when the next one pops up.
    QPointer<QMenu> m_lastMenu;
};

} // namespace vorlix
