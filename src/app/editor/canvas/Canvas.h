#pragma once
// What one editing surface does, apart from showing it. The canvas holds the state the
// view draws and its parts share (`CanvasState`: tool, selection, marks, the gesture under
// way, the continuous change) and is the only one to change it, through the named
// operations below; it routes the input, and keeps the document's wiring: the canvas and
// its parts write to the document's editor, and every change the editor reports is taken
// in here (the selection pruned, the frame refit, the changed area redrawn, the owner
// told), with the continuous changes that end as one undo step and the idle return to
// select. Outside the canvas the editor is read-only: the window's commands and the
// property bar change the document through `changeDocument` (and the parts' operations),
// which keeps the text being typed whole, and what lands later (an added picture) through
// `ProjectDocument::change`. A drag or a continuous change is opened with its finish, so
// whatever change comes first keeps it as an undo step of its own (DocumentEditor's rule).
//
// Its parts, each with its own file named after it, do the rest:
//   CanvasGestures         the current tool's press, drags, release and cancel
//   CanvasSessions         the crop, cut-out and in-place text sessions; text recognition
//   CanvasSelection        the selection's commands (select all, delete, nudge)
//   CanvasClipboard        copy, cut, paste, the Edit menu's items
//   CanvasStyleEditing     the style edited, the wheel's steps and the colour menu
//   CanvasPointerFeedback  the cursor, the automatic ruler and the colour under the pointer
//   CanvasKeyboard         the keys that act on the drawing
// Each is given in its constructor what it works with (the editor, the images, the
// settings, the host, the other parts it asks) and the canvas as an interface declared
// beside it, naming the canvas's operations it may call (`GesturesCanvas` beside
// `CanvasGestures`, and so on), which the canvas implements; the keys, which reach every
// part, go through the canvas's public operations.
// Input goes first to the running session (sessions/), which owns its state and the code
// of its work; else the current tool's gesture takes it.
//
// No widget: input arrives in canvas points, and what to redraw, the cursor and the asks
// (typing, a recognition result, the colour menu) go to the host and the owner.

#include "app/editor/canvas/CanvasClipboard.h"
#include "app/editor/canvas/CanvasGestures.h"
#include "app/editor/canvas/CanvasHost.h"
#include "app/editor/canvas/CanvasKeyboard.h"
#include "app/editor/canvas/CanvasPointerFeedback.h"
#include "app/editor/canvas/CanvasSelection.h"
#include "app/editor/canvas/CanvasSessions.h"
#include "app/editor/canvas/CanvasState.h"
#include "app/editor/canvas/CanvasStyleEditing.h"
#include "app/editor/canvas/MeasurementLabels.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/Settings.h"
#include "core/model/DocumentEditor.h"
#include "core/render/ImageProviding.h"
#include "core/shapes/CanvasShape.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace vorlix {

class ProjectDocument;

class Canvas final : private SelectionCanvas,
                     private PointerFeedbackCanvas,
                     private ClipboardCanvas,
                     private StyleEditingCanvas,
                     private SessionsCanvas,
                     private GesturesCanvas {
public:
    // The editor and the images belong to the document and outlive the canvas; the host
    // shows this canvas and outlives it. The images are those at hand, which never wait
    // (ShownImages): what the canvas draws, what the pointer shows and what its sessions
    // read; work that needs a picture whatever it costs reads it on the work pool.
    Canvas(DocumentEditor& editor, const ImagesAtHand& images, Settings& settings, CanvasHost& host);
    // The canvas of a project document, which it alone changes from now on: the pictures
    // the document takes (dropped, pasted, cut out, added) land through it.
    Canvas(ProjectDocument& document, Settings& settings, CanvasHost& host);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The document's editor, to read: the canvas and its parts alone change the document.
    const DocumentEditor& editor() const { return m_editor; }
    const ImagesAtHand& shownImages() const { return m_shownImages; }
    const CanvasState& state() const override { return m_state; }
    // The running session of type S, if that is the one that runs.
    template <class S>
    const S* session() const
    {
        return m_sessions.session<S>();
    }
    // Told what the window shows may have changed; none tells nobody.
    void setOwner(CanvasOwner* owner) { m_owner = owner; }

    // ---- Input ----
    // The pointer goes first to the running session, else to the current tool's gesture.
    // A press of the left button; `clickCount` 2 for the second press of a double click.
    void press(Point point, Qt::KeyboardModifiers modifiers, int clickCount);
    // A drag with the button held: whether the gesture moved on (and may autoscroll).
    bool drag(Point point, Qt::KeyboardModifiers modifiers);
    void release();
    // The pointer moved with no button held (CanvasPointerFeedback).
    void hover(Point point) { m_pointerFeedback.hover(point); }
    // Pictures that were not at hand arrived: what was drawn and sampled without them goes.
    void imagesArrived();
    // A key by its stored key number (its position; none for a key the canvas knows not)
    // and the text it types; false when the canvas leaves it to the host (CanvasKeyboard).
    bool key(std::optional<std::uint32_t> position, const QString& text, Qt::KeyboardModifiers modifiers)
    {
        return m_keyboard.key(position, text, modifiers);
    }
    // A gesture under way: a drag, or the crop's.
    bool isDragging() const;
    // The cursor that says what a click at the canvas point would do (CanvasPointerFeedback).
    QCursor cursorAt(Point point) const { return m_pointerFeedback.cursorAt(point); }

    // ---- The state's changes ----
    // The only writers of `CanvasState`. Each repaints what it changes and tells the owner
    // when what the window shows may have changed. Those a part alone calls are private,
    // reached through the part's interface; the public ones name their callers beyond
    // the parts.
    Tool tool() const { return m_state.tool; }
    // Runs the tool change, also when the tool is the current one: it ends or starts the
    // tool's session, drops what the tool left kept and, for a new tool other than select,
    // the selection. The window, its commands, the tool letters (CanvasKeyboard) and a
    // session that ends by choosing select (CanvasSessions).
    void setTool(Tool tool) override;
    // Selecting annotations ends a panel selection. The gestures, the selection's
    // commands, the clipboard, the sessions that place what they made, and Escape
    // (CanvasKeyboard).
    void setSelection(std::set<QUuid> selection) override;
    // The panel selected, which the panel commands act on. The gestures (a panel grabbed),
    // the selection's commands (a panel removed), the sessions (a cut-out placed as a
    // panel), and Escape (CanvasKeyboard).
    void setSelectedPanel(std::optional<QUuid> panelID) override;
    // The ruler's ends. The gestures, and Escape (CanvasKeyboard).
    void setMeasurement(std::optional<Measurement> measurement) override;

    // ---- Styles and continuous changes ----
    // Ends a continuous change (wheel, slider, caption) still holding the editor's
    // interaction as its own undo step, so that the edit that comes next neither reuses
    // nor drops it.
    void endContinuousChange() override;
    // The default style of a tool's kind: the one kept for it, else the kind's own.
    Style style(AnnotationKind kind) const { return m_styleEditing.style(kind); }
    // The number tool's style, for numbering panels.
    Style numberStyle() const { return style(AnnotationKind::number); }

    // ---- The document ----
    // Adds a drawn or typed shape as one undo step under a new id and selects just it
    // (CanvasGestures: a number or a stamp placed).
    QUuid place(const CanvasShape& shape, const QString& actionName) override;
    // One undo step "Cambia numero di partenza", made as `changeDocument` makes it: the
    // property bar's stepper.
    void setNumberingStart(std::int64_t start);
    // The document as drawn, hit and framed: with a running crop, its preview panel in place.
    DocumentModel displayModel() const;
    // The canvas bounds of the shown document, kept until the model or the crop session changes.
    Rect shownBounds() const;
    // Image pixels per canvas point at a canvas point: the panel's there, else the export's.
    double pixelsPerPoint(Point point) const override;

    // ---- Idle return to select ----
    // Restarts the idle time after a user action.
    void noteActivity() override;
    // The idle timer's action: back to select unless something is under way.
    void returnToHandIfIdle();
    bool isIdleTimerActive() const { return m_idleTimer.isActive(); }

    // ---- Document settings ----
    // Nothing is selected, no session runs and the tool is select: the property bar
    // shows the document's settings.
    bool showsDocumentSettings() const;
    void showDocumentSettings();
    // A change of the document from outside the canvas: the window's commands and the
    // property bar. A continuous one (a slider moving, a caption typed) changes the
    // document without an undo step until the non-continuous change that ends it, which
    // makes the whole gesture one step named `actionName`. A non-continuous one first
    // commits the text being typed and ends a style change, each as its own step; made
    // while a drag or a continuous change of the document holds the editor's interaction,
    // it ends that interaction with this change on top of what it did so far, as one step
    // under this name, and the drag moves nothing more.
    void changeDocument(const QString& actionName, bool continuous, const DocumentEditor::Mutation& change);

    // ---- History ----
    // Back one step, or on one, once a drag or a continuous change still open is kept as its
    // own step (DocumentEditor's rule). The window's commands.
    void undo() { m_editor.undo(); }
    void redo() { m_editor.redo(); }

    // ---- Measurement ----
    // The lines pinning would insert; none unless the tool is the ruler.
    std::vector<Segment> measureSegments() const;
    // Inserts the measurement (or the automatic ruler) as labelled lines in one step
    // "Fissa la misura" and selects them; a beep when there is nothing to pin.
    void pinMeasure();

    // ---- The parts ----
    // The current tool's pointer gestures: a press, its drags and release, and cancelling.
    CanvasGestures& gestures() { return m_gestures; }
    // Copy, cut, paste, the Edit menu's items, the hovered colour copied.
    CanvasClipboard& clipboard() { return m_clipboard; }
    const CanvasClipboard& clipboard() const { return m_clipboard; }
    // The style edited: its context, its changes, the wheel's and the colour menu's.
    CanvasStyleEditing& styleEditing() { return m_styleEditing; }
    const CanvasStyleEditing& styleEditing() const { return m_styleEditing; }
    // The crop, cut-out and in-place text sessions, and the text recognition of a region.
    CanvasSessions& sessions() { return m_sessions; }
    const CanvasSessions& sessions() const { return m_sessions; }
    // The selection's commands: select all, delete, nudge, the panel commands act on.
    CanvasSelection& selection() { return m_selection; }
    const CanvasSelection& selection() const { return m_selection; }

    // The window closes: a drag or a continuous change still open is kept as its step, and
    // no timer fires and no notification arrives after this.
    void tearDown();

private:
    // ---- Asked only by the parts, through their interfaces ----
    // The document that takes pasted pictures and cut-outs; none for a canvas over a bare
    // editor.
    ProjectDocument* document() const override;
    // The snap guides of a panel being moved (CanvasGestures).
    void setGuides(std::vector<Guide> guides) override;
    // The recognition region: CanvasGestures draws it, CanvasSessions drops it with its
    // result or when the result shown is closed; a result shown for another region goes.
    void setTextRegion(std::optional<Rect> region) override;
    // The gesture under way (CanvasGestures); every change repaints but the steps of a
    // shape being drawn, which the document's change repaints.
    void setDrag(Drag drag) override;
    // Tells the owner that what the window shows may have changed (the sessions and the
    // style editing, whose own state changed).
    void stateChanged() override;
    // The automatic ruler and the colour under the pointer (CanvasPointerFeedback).
    void setAutoRuler(std::optional<AutoRuler> ruler) override;
    void setHoveredColor(std::optional<RGBAColor> color) override;
    // Applies a change of the document as a step of its own, or as part of the continuous
    // change of `subject` (opened by the first continuous call, ended by the final one):
    // the style editing's changes; `changeDocument` makes the document's.
    void applyChange(ContinuousChange::Subject subject, const QString& actionName, bool continuous,
                     const DocumentEditor::Mutation& change) override;
    // A cancelled gesture drops the continuous change with it, and the wheel's timer
    // (CanvasGestures).
    void dropContinuousChange() override;
    // The running session was replaced (CanvasSessions): the shown bounds are measured
    // again and everything repaints.
    void sessionDidChange() override;
    // The colour menu the style editing opens, shown by the owner.
    bool showColorMenu(QPoint globalPosition, RGBAColor current, std::function<void(RGBAColor)> choose) override;

    // Repaints what a change of the document touched: during a gesture only the old and
    // new places of what moved, with their handles.
    void repaintChange(const DocumentChange& change, const std::optional<Rect>& boundsBefore);

    // Drops what a tool kept for a newly chosen tool that keeps something else (setTool).
    void drop(ToolKeeps mark);
    // The non-continuous change of `changeDocument`.
    void commitChange(const QString& actionName, const DocumentEditor::Mutation& change);
    // The finish of a continuous change's interaction: the wheel stops, a style is stored,
    // and the change's step is named.
    QString finishContinuousChange();

    void modelDidChange(const DocumentChange& change);
    void toolStylesDidReset();

    // The document's editor, which the canvas and its parts alone write to.
    DocumentEditor& m_editor;
    const ImagesAtHand& m_shownImages;
    Settings& m_settings;
    CanvasHost& m_host;
    CanvasOwner* m_owner = nullptr;
    CanvasState m_state;
    mutable std::optional<Rect> m_shownBounds;
    // Timers, connections and late answers (a recognition, the colour menu) are tied to
    // this object and end with the canvas.
    QObject m_lifetime;
    QTimer m_idleTimer;
    Subscription m_editorSubscription;
    QMetaObject::Connection m_notificationConnection;
    QPointer<ProjectDocument> m_document;
    // The window closed: nothing more is torn down.
    bool m_isTornDown = false;
    // The parts, which end before the rest. A part is given what it works with; one
    // declared further down is only bound here, and used once everything is made.
    CanvasSelection m_selection{m_editor, *this};
    CanvasStyleEditing m_styleEditing{m_editor, m_settings, m_host, m_sessions, *this, m_lifetime};
    CanvasSessions m_sessions{m_editor, m_shownImages, m_settings, m_host, m_styleEditing, *this, m_lifetime};
    CanvasPointerFeedback m_pointerFeedback{m_editor, m_shownImages, m_host, m_sessions, *this};
    CanvasClipboard m_clipboard{m_editor, m_host, m_sessions, *this, m_lifetime};
    // A gesture reads the pictures as shown: a highlighter drawn over one not at hand yet
    // takes its tool's style as it is, rather than wait for it.
    CanvasGestures m_gestures{m_editor,       m_shownImages,     m_settings,  m_host, m_sessions,
                              m_styleEditing, m_pointerFeedback, m_clipboard, *this};
    CanvasKeyboard m_keyboard{*this};
};

} // namespace vorlix
