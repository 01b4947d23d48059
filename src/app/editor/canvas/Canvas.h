#pragma once
// What one editing surface does, apart from showing it: the canvas's own state (tool,
// selection, marks, the session and the gesture under way) and what a press, drag,
// release, key or wheel turn does to it and, through the document's editor, to the
// document. Every change of the document goes through the editor, and every change the
// editor reports is taken in here (the selection pruned, the frame refit, the changed
// area redrawn, the owner told).
//
// Input goes first to the running session (sessions/: crop, cut-out, in-place text), which
// owns its state and the code of its work; else the current tool's gesture takes a press
// (CanvasPointer.cpp), and the gesture under way (`Drag`) takes the drags and the release
// (CanvasGestures.cpp).
//
// No widget: input arrives in canvas points, and what to redraw, the cursor and the asks
// (typing, a recognition result, the colour menu) go to the host and the owner.

#include "app/editor/canvas/CanvasHost.h"
#include "app/editor/canvas/CanvasState.h"
#include "app/editor/canvas/MeasurementLabels.h"
#include "app/support/Settings.h"
#include "core/imaging/PixelSampler.h"
#include "core/model/DocumentEditor.h"
#include "core/render/ImageProviding.h"
#include "core/shapes/CanvasShape.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

class QMimeData;

namespace vorlix {

class ProjectDocument;
struct AnnotationClipboard;

class Canvas {
public:
    // The editor and the images belong to the document and outlive the canvas; the host
    // shows this canvas and outlives it.
    Canvas(DocumentEditor& editor, const ImageProviding& images, Settings& settings, CanvasHost& host);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    DocumentEditor& editor() const { return m_editor; }
    const ImageProviding& images() const { return m_images; }
    const CanvasState& state() const { return m_state; }
    // The running session of type S, if that is the one that runs.
    template <class S>
    const S* session() const
    {
        return std::get_if<S>(&m_state.session);
    }
    // Told what the window shows may have changed; none tells nobody.
    void setOwner(CanvasOwner* owner) { m_owner = owner; }
    // The document that takes dropped and pasted pictures and cut-outs.
    void setDocument(ProjectDocument* document);
    ProjectDocument* document() const;

    // ---- Input (CanvasPointer.cpp, CanvasGestures.cpp, CanvasKeyboard.cpp) ----
    // A press of the left button; `clickCount` 2 for the second press of a double click.
    void press(Point point, Qt::KeyboardModifiers modifiers, int clickCount);
    // A drag with the button held: whether the gesture moved on (and may autoscroll).
    bool drag(Point point, Qt::KeyboardModifiers modifiers);
    void release();
    // The pointer moved with no button held.
    void hover(Point point);
    // A key by its stored key number (its position; none for a key the canvas knows not)
    // and the text it types; false when the canvas leaves it to the host.
    bool key(std::optional<std::uint32_t> position, const QString& text, Qt::KeyboardModifiers modifiers);
    // The wheel turned with Alt: the style's main measure one step up (`direction` > 0) or
    // down, the turns of one gesture one undo step.
    void turnWheel(double direction);
    // A right click at a screen position: false when no colour menu opens for it.
    bool requestColorMenu(QPoint globalPosition);
    // A gesture under way: a drag, or the crop's.
    bool isDragging() const;
    // Ends the pointer gesture under way, with its editor interaction, its guides and its
    // preview, as if it had not begun; an open continuous change is dropped with it. False
    // when no gesture runs.
    bool cancelGesture();
    // The cursor that says what a click at the canvas point would do.
    QCursor cursorAt(Point point) const;

    // ---- Tool, selection and marks ----
    Tool tool() const { return m_state.tool; }
    // Runs the tool change, also when the tool is the current one.
    void setTool(Tool tool);
    void setSelection(std::set<QUuid> selection);
    void setSelectedPanel(std::optional<QUuid> panelID);
    void setGuides(std::vector<Guide> guides);
    void setMeasurement(std::optional<Measurement> measurement);
    void setTextRegion(std::optional<Rect> region);
    void setDrag(Drag drag);

    // ---- Styles (CanvasStyleEditing.cpp) ----
    // The kinds the inspectors offer controls for and the values they show.
    struct StyleContext {
        std::set<AnnotationKind> kinds;
        Style style;
        bool operator==(const StyleContext&) const = default;
    };
    // The text being typed, else the selected annotations, else the current tool's kind;
    // nothing when none of them has a style.
    std::optional<StyleContext> styleContext() const;
    // The one way the canvas changes a style: the context's kinds' default styles, and the
    // typed text or the selected annotations. A continuous change (a slider held, the wheel
    // turning) stays open until a final call, which makes the whole gesture one undo step;
    // only final calls store the default styles in the settings.
    void changeStyle(const QString& actionName, bool continuous, const std::function<void(Style&)>& mutate);
    // The context's kinds, and the typed text or selected annotations, back to the kinds'
    // own default styles.
    void resetStyleToDefaults();
    // The stamp of the selected stamps (one step "Cambia timbro"), else the next stamp placed.
    void chooseStamp(const QString& stamp);
    QString displayedStamp() const;
    // Applies the context kind's saved style at `index` (from 0); false when there is none
    // or the context has not exactly one kind.
    bool applyStylePreset(std::int64_t index);
    bool isWheelTimerActive() const { return m_wheelTimer.isActive(); }
    // Ends a continuous change (wheel, slider, caption) still holding the editor's
    // interaction as its own undo step, so that the edit that comes next neither reuses
    // nor drops it. An interaction left open without a gesture is ended too.
    void endContinuousChange();
    // The default style of a tool's kind: the one kept for it, else the kind's own.
    Style style(AnnotationKind kind) const;
    // The number tool's style, for numbering panels.
    Style numberStyle() const { return style(AnnotationKind::number); }

    // ---- The document ----
    // Adds a drawn or typed shape as one undo step under a new id and selects just it.
    QUuid place(const CanvasShape& shape, const QString& actionName);
    // One undo step "Cambia numero di partenza".
    void setNumberingStart(std::int64_t start);
    // The document as drawn, hit and framed: with a running crop, its preview panel in place.
    DocumentModel displayModel() const;
    // The canvas bounds of the shown document, kept until the model or the crop session changes.
    Rect shownBounds() const;
    // Image pixels per canvas point at a canvas point: the panel's there, else the export's.
    double pixelsPerPoint(Point point) const;

    // ---- Idle return to select ----
    // Restarts the idle time after a user action.
    void noteActivity();
    // The idle timer's action: back to select unless something is under way.
    void returnToHandIfIdle();
    bool isIdleTimerActive() const { return m_idleTimer.isActive(); }

    // ---- In-place text (CanvasSessions.cpp) ----
    // Opens a session for a new text (kind text, no tail) or callout (kind callout, `tail`
    // its tip) whose first line is centred vertically on `at` and begins at its x.
    void beginNewText(Point at, AnnotationKind kind, std::optional<Point> tail);
    // Opens a session on an existing text or callout, all its text selected; nothing when
    // there is no such annotation.
    void beginEditingText(const QUuid& id);
    // Ends in-place text editing, keeping what was typed, as one undo step at most;
    // before the document is saved, copied or closed.
    void commitTextEditing();
    // The editing widget's text changed.
    void typedTextChanged(const QString& text);

    // ---- Panels and document settings (CanvasPanels.cpp) ----
    // The panel rotate and flip act on: the selected one, else the first.
    std::optional<QUuid> targetPanelID() const;
    std::optional<Panel> selectedPanelModel() const;
    // One step "Rimuovi pannello"; the last panel of a document is never removed (a beep).
    void removeSelectedPanel(const QUuid& id);
    // Nothing is selected, no session runs and the tool is select: the property bar
    // shows the document's settings.
    bool showsDocumentSettings() const;
    void showDocumentSettings();
    // A change of the whole document. A continuous one (a slider moving) changes the
    // document without an undo step until the non-continuous change that ends it, which
    // makes the whole gesture one step named `actionName`.
    void changeDocument(const QString& actionName, bool continuous, const DocumentEditor::Mutation& change);
    // Adds each dropped image file as a panel of its own, or the dropped image data as a
    // PNG panel. False, with a beep, when nothing could be added.
    bool performDrop(const QMimeData& data);

    // ---- Keys and the Edit menu (CanvasKeyboard.cpp, CanvasClipboard.cpp) ----
    // The selected annotations removed as one step, else the selected panel.
    void deleteSelection();
    // Every annotation, the panels' and the document's own; never a panel.
    void selectAll();
    // The selected annotations, else the selected panel, moved by `offset` canvas points
    // as one step.
    void nudge(Point offset);
    // Annotations travel on the clipboard under a type of ours, which only we read back,
    // beside their picture for other programs.
    static QString annotationsPasteboardType();
    // With nothing selected Copy takes the whole annotated picture.
    void copy();
    void cut();
    // Our own annotations cascading by 12 points per repeated paste, else a picture as a
    // new panel; a beep when the clipboard holds neither. What another program holds
    // arrives later, while the window goes on answering.
    void paste();
    enum class EditAction { cut, copy, paste, deleteSelection, selectAll };
    // Whether the Edit menu offers the action now.
    bool validateMenuItem(EditAction action) const;
    // Copies the hovered colour's hex text and tells so; a beep when no colour is hovered.
    void copyHoveredColor();

    // ---- Text recognition of a region (CanvasTextRecognition.cpp) ----
    // Reads the text and codes of the OCR region on a worker thread: the text goes to the
    // clipboard, and the host shows the result while the region is still the one read. A
    // region under 4 x 4 points, or one that renders nothing, is dropped at once.
    void recognizeText();

    // ---- Cut-out session (CanvasSessions.cpp) ----
    // Starts a session over a canvas rectangle at least 4 x 4 points that renders; a beep
    // when nothing of it remains.
    void beginCutOut(const Rect& rect);
    // Takes the last seed back; a beep when there is none.
    void removeLastCutOutHole();
    // Ends the session; nothing is placed.
    void cancelCutOut();
    // Clamped to 0 ... 1, kept for the next sessions too.
    void setCutOutSensitivity(double value);
    struct CutOutPNG {
        QByteArray data;
        QString fileName; // without extension
    };
    // The current result as PNG; nothing without a session or a result.
    std::optional<CutOutPNG> cutOutPNG() const;
    // Puts the result on the clipboard; false, with a beep, when there is none.
    bool copyCutOut();
    // Adds the result as a new selected panel in one step "Scontorna" and ends the session.
    void placeCutOut();

    // ---- Crop session (CanvasSessions.cpp) ----
    // Opens a session on the panel under the pointer, else the first; none without panels.
    void beginCrop();
    // Ends the session as one undo step "Ritaglia" and goes back to select.
    void applyCrop();
    // Ends the session leaving the document as it was, and goes back to select.
    void cancelCrop();
    // Remembered for later sessions; a running session's rectangle is fitted to it.
    void setCropAspect(CropAspect aspect);
    // The running session's rectangle, in its panel's image pixels.
    void setCropRect(const Rect& rect);

    // ---- Measurement (CanvasMeasurement.cpp) ----
    // The lines pinning would insert; none unless the tool is the ruler.
    std::vector<Segment> measureSegments() const;
    // Inserts the measurement (or the automatic ruler) as labelled lines in one step
    // "Fissa la misura" and selects them; a beep when there is nothing to pin.
    void pinMeasure();

    // The window closes: no timer fires and no notification arrives after this.
    void tearDown();

private:
    void stateChanged();
    void writeSelectionToPasteboard();
    // Paste's reading, which waits on the clipboard's holder; `lifetime` is the canvas's.
    static QCoro::Task<void> pasteClipboard(Canvas* canvas, QPointer<QObject> lifetime);
    void pasteAnnotations(const AnnotationClipboard& clipboard);

    // ---- Sessions (CanvasSessions.cpp)
    // Replaces the running session (ending none of its work) and redraws.
    void setSession(Session session);
    // The running session of type S, to change it in place.
    template <class S>
    S* runningSession()
    {
        return std::get_if<S>(&m_state.session);
    }
    // A press, drag and release while a session runs; false when the session leaves it
    // to the tool (no session, or a cut-out press outside its region).
    bool sessionPress(Point point, int clickCount);
    bool sessionDrag(Point point, bool constrained);
    bool sessionRelease();
    void startTextSession(TextSession session, bool selectAll);
    void addCutOutHole(Point point, bool everywhere);
    // Keeps a running crop on its panel as the document changes under it (an undo or
    // redo): the preview shows the panel as it now is, and a removed panel ends the crop.
    void followCropPanel();
    void dragCrop(CropSession& crop, Point point, bool constrained);

    // What a press with the current tool does where no session takes it: a tool that grabs
    // objects grabs a handle, an annotation or a panel first; else its gesture starts.
    void pressWithTool(Point point, bool shift, int clickCount);
    bool grabHandle(Point point);
    bool grabAnnotation(Point point, bool shift, int clickCount);
    bool grabPanel(Point point, bool shift);
    void startToolGesture(Point point);
    // One overload per gesture (CanvasGestures.cpp): a drag step, and what the release
    // commits. A new gesture compiles once both, and the cancel and the drawing of its
    // preview, say what it does.
    struct GestureStep;
    struct GestureEnd;
    void beginGesture();
    void alignHighlighterToText(const QUuid& id);
    // The cursor of an edit gesture at a canvas point: a selected annotation's handle, or
    // a corner of the selected panel with the select tool.
    std::optional<QCursor> editCursorAt(Point point) const;
    // Repaints what a change of the document touched: during a gesture only the old and
    // new places of what moved, with their handles.
    void repaintChange(const DocumentChange& change, const std::optional<Rect>& boundsBefore);

    void modelDidChange(const DocumentChange& change);
    void toolStylesDidReset();
    // Applies a change of the document as a step of its own, or as part of the continuous
    // change of `subject` (opened by the first continuous call, ended by the final one).
    void applyChange(ContinuousChange::Subject subject, const QString& actionName, bool continuous,
                     const DocumentEditor::Mutation& change);
    // The wheel stopped turning: the styles it changed are stored, and its change ends.
    void wheelDidStop();
    void textRecognized(const TextRecognition::Result& result, const Rect& region);

    DocumentEditor& m_editor;
    const ImageProviding& m_images;
    Settings& m_settings;
    CanvasHost& m_host;
    CanvasOwner* m_owner = nullptr;
    CanvasState m_state;
    mutable std::optional<Rect> m_shownBounds;
    PixelSampler m_sampler;
    // Timers, connections and late answers (a recognition, the colour menu) are tied to
    // this object and end with the canvas.
    QObject m_lifetime;
    QTimer m_idleTimer;
    QTimer m_wheelTimer;
    Subscription m_editorSubscription;
    QMetaObject::Connection m_notificationConnection;
    QPointer<ProjectDocument> m_document;
    // The window closed: late results are not shown.
    bool m_isTornDown = false;
};

} // namespace vorlix
