// The canvas's own work: the input routed to the running session or the tool's gesture,
// the shared state's setters, the ruler's pinned measurement, and the document's wiring
// (what a change of the document does to the canvas, the continuous changes that end as
// one undo step, the idle return to select, the bounds shown).

#include "app/editor/canvas/Canvas.h"
#include "app/support/EditorSettings.h"
#include "app/support/StyleSettings.h"

#include "app/editor/canvas/ChangedRegion.h"
#include "app/editor/canvas/MeasurementLabels.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/Beeper.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "core/model/Overloaded.h"
#include "core/model/PanelGeometry.h"

#include <algorithm>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

Canvas::Canvas(DocumentEditor& editor, const ImagesAtHand& images, Settings& settings, CanvasHost& host)
    : m_editor(editor), m_shownImages(images), m_settings(settings), m_host(host)
{
    m_idleTimer.setSingleShot(true);
    QObject::connect(&m_idleTimer, &QTimer::timeout, &m_lifetime, [this] { returnToHandIfIdle(); });
    m_editorSubscription = m_editor.subscribe([this](const DocumentChange& change) { modelDidChange(change); });
    m_notificationConnection =
        settings.notifications().observe(setting::toolStylesDidReset, &m_lifetime, [this] { toolStylesDidReset(); });
}

Canvas::~Canvas() { tearDown(); }

void Canvas::tearDown()
{
    if (m_isTornDown)
        return;
    m_isTornDown = true;
    // A recognition that answers later finds no region to show its result by.
    m_state.textRegion.reset();
    QObject::disconnect(m_notificationConnection);
    m_editorSubscription.cancel();
    m_idleTimer.stop();
    // A drag or a continuous change (the wheel's) still open is kept as the step it would
    // have become: its finish calls into this canvas, which the editor outlives.
    if (m_state.hasDrag())
        m_gestures.release();
    endContinuousChange();
    m_styleEditing.stopWheel();
}

Canvas::Canvas(ProjectDocument& document, Settings& settings, CanvasHost& host)
    : Canvas(document.writableEditor(), document.shownImages(), settings, host)
{
    m_document = &document;
}

void Canvas::imagesArrived()
{
    m_pointerFeedback.documentChanged();
    m_host.redrawAll();
    // What the pointer shows may be there now: the colour under it, the ruler.
    if (!isDragging())
        if (const std::optional<Point> pointer = m_host.pointerPosition())
            hover(*pointer);
}

ProjectDocument* Canvas::document() const { return m_document; }

// ---- Input ----------------------------------------------------------------------------------

void Canvas::press(Point point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    noteActivity();
    if (!m_sessions.press(point, clickCount))
        m_gestures.press(point, modifiers.testFlag(Qt::ShiftModifier), clickCount);
}

bool Canvas::drag(Point point, Qt::KeyboardModifiers modifiers)
{
    noteActivity();
    if (m_sessions.drag(point, modifiers.testFlag(Qt::ShiftModifier)))
        return true;
    return m_gestures.drag(point, modifiers);
}

void Canvas::release()
{
    noteActivity();
    if (!m_sessions.release())
        m_gestures.release();
}

bool Canvas::isDragging() const
{
    // The crop keeps its gestures apart from the others'.
    const CropSession* crop = session<CropSession>();
    return m_state.hasDrag() || (crop && crop->isDragging());
}

// ---- State changes ----------------------------------------------------------------------

void Canvas::stateChanged()
{
    if (m_owner)
        m_owner->canvasStateChanged();
}

void Canvas::setTool(Tool tool)
{
    const Tool old = m_state.tool;
    const ToolKeeps keeping = keeps(tool);
    m_state.tool = tool;
    noteActivity();
    if (keeping == ToolKeeps::cropSession && keeps(old) != ToolKeeps::cropSession)
        m_sessions.beginCrop();
    // A tool's own marks and session go with it.
    for (const ToolKeeps mark : allEnumerators<ToolKeeps>())
        if (mark != keeping)
            drop(mark);
    m_sessions.commitTextEditing();
    if (tool != Tool::select && tool != old) {
        setSelection({});
        setSelectedPanel(std::nullopt);
    }
    m_host.refreshCursor();
    stateChanged();
}

void Canvas::drop(ToolKeeps mark)
{
    switch (mark) {
    case ToolKeeps::nothing:
        return;
    case ToolKeeps::cropSession:
        m_sessions.applyCrop(); // leaving the tool applies the crop; only Escape or cancelling drops it
        return;
    case ToolKeeps::cutOutSession:
        m_sessions.cancelCutOut();
        return;
    case ToolKeeps::measurement:
        setMeasurement(std::nullopt);
        return;
    case ToolKeeps::textRegion:
        setTextRegion(std::nullopt);
        return;
    }
}

void Canvas::setSelection(std::set<QUuid> selection)
{
    const bool changed = selection != m_state.selection;
    m_state.selection = std::move(selection);
    m_host.redrawAll();
    if (!m_state.selection.empty())
        setSelectedPanel(std::nullopt);
    if (changed)
        stateChanged();
}

void Canvas::setSelectedPanel(std::optional<QUuid> panelID)
{
    const bool changed = panelID != m_state.selectedPanel;
    m_state.selectedPanel = panelID;
    m_host.redrawAll();
    if (changed)
        stateChanged();
}

void Canvas::setGuides(std::vector<Guide> guides)
{
    m_state.guides = std::move(guides);
    m_host.redrawAll();
}

void Canvas::setMeasurement(std::optional<Measurement> measurement)
{
    const bool presenceChanged = measurement.has_value() != m_state.measurement.has_value();
    m_state.measurement = measurement;
    m_host.redrawAll();
    if (presenceChanged)
        stateChanged();
}

void Canvas::setTextRegion(std::optional<Rect> region)
{
    m_state.textRegion = region;
    m_host.textRegionChanged(region);
    m_host.redrawAll();
}

void Canvas::setDrag(Drag drag)
{
    // A shape being drawn is the document's change, which repaints what it touched.
    const bool drawsShape = std::visit(
        Overloaded{
            [](const OneOf<drag::Creating, drag::Sketching> auto&) { return true; },
            [](const OneOf<drag::None, drag::Pending, drag::Moving, drag::Resizing, drag::Marquee, drag::SelectingText,
                           drag::SelectingCutOut, drag::MovingPanel, drag::ScalingPanel, drag::PlacingCallout,
                           drag::CuttingStrip, drag::Measuring> auto&) { return false; },
        },
        drag);
    m_state.drag = std::move(drag);
    if (!drawsShape)
        m_host.redrawAll();
}

void Canvas::setAutoRuler(std::optional<AutoRuler> ruler)
{
    m_state.autoRuler = ruler;
    m_host.redrawAll();
}

void Canvas::setHoveredColor(std::optional<RGBAColor> color)
{
    m_state.hoveredColor = color;
    if (m_owner)
        m_owner->hoveredColorChanged(color);
}

bool Canvas::showColorMenu(QPoint globalPosition, RGBAColor current, std::function<void(RGBAColor)> choose)
{
    return m_owner && m_owner->showColorMenu(globalPosition, current, std::move(choose));
}

void Canvas::sessionDidChange()
{
    // The crop's preview panel is what the canvas shows and frames.
    m_shownBounds.reset();
    m_host.redrawAll();
    stateChanged();
}

// ---- Measurement ---------------------------------------------------------------------------
// The ruler tool's marks pinned into the document as labelled lines: the measurement, or
// the automatic ruler between the colour edges around the pointer.

std::vector<Segment> Canvas::measureSegments() const
{
    if (keeps(m_state.tool) != ToolKeeps::measurement)
        return {};
    const double ppp = m_state.measurement ? pixelsPerPoint(m_state.measurement->start) : 1;
    return vorlix::measureSegments(m_state.measurement, m_state.autoRuler, ppp);
}

void Canvas::pinMeasure()
{
    const std::vector<Segment> segments = measureSegments();
    if (segments.empty()) {
        Beeper::beep();
        return;
    }
    Style lineStyle = style(AnnotationKind::line);
    lineStyle.lineWidth = 2;
    lineStyle.dashed = false;
    lineStyle.chalk = false;
    lineStyle.showsMeasure = true;
    std::set<QUuid> ids;
    endContinuousChange();
    m_editor.perform(u"Fissa la misura"_s, [&](DocumentModel& doc) {
        ids.clear();
        for (const auto& [from, to] : segments) {
            const QUuid id = QUuid::createUuid();
            insert(doc, CanvasShape{AnnotationKind::line, {from, to}, {}, lineStyle}, id);
            ids.insert(id);
        }
    });
    setMeasurement(std::nullopt);
    setSelection(std::move(ids));
    m_host.refitFrame();
}

QUuid Canvas::place(const CanvasShape& shape, const QString& actionName)
{
    const QUuid id = QUuid::createUuid();
    m_editor.perform(actionName, [&](DocumentModel& doc) { insert(doc, shape, id); });
    setSelection({id});
    return id;
}

void Canvas::setNumberingStart(std::int64_t start)
{
    changeDocument(u"Cambia numero di partenza"_s, false, [start](DocumentModel& doc) { doc.numberingStart = start; });
}

void Canvas::toolStylesDidReset()
{
    m_styleEditing.reloadStyles();
    stateChanged();
}

void Canvas::modelDidChange(const DocumentChange& change)
{
    if (m_state.continuousChange && !m_editor.isInteracting()) {
        // The open change was ended or cancelled elsewhere (Escape): nothing is left to end.
        if (m_state.continuousChange->subject == ContinuousChange::Subject::style)
            m_styleEditing.stopWheel();
        m_state.continuousChange.reset();
    }
    m_pointerFeedback.documentChanged();
    m_sessions.followCropPanel();
    const std::optional<Rect> boundsBefore = std::exchange(m_shownBounds, std::nullopt);
    m_selection.keepExisting();
    if (!m_editor.isInteracting())
        m_host.refitFrame();
    repaintChange(change, boundsBefore);
    stateChanged();
}

void Canvas::repaintChange(const DocumentChange& change, const std::optional<Rect>& boundsBefore)
{
    // Only a gesture's steps come often enough to be worth comparing; the work area's
    // border moves with the bounds, which then repaint whole.
    std::optional<Rect> region;
    if (change.cause == ChangeCause::interactionUpdate && !session<CropSession>() && boundsBefore == shownBounds())
        region = changedCanvasRect(change.before, change.after);
    if (!region) {
        m_host.redrawAll();
        return;
    }
    if (region->isNull())
        return;
    // Handle dots and dashed boxes reach a few screen points beyond a shape, text and
    // shape outlines a little beyond its bounds.
    const double margin = 8 / m_host.magnification() + 4;
    m_host.redraw(region->insetBy(-margin, -margin), 1);
}

// ---- The document's settings ------------------------------------------------------------

bool Canvas::showsDocumentSettings() const
{
    return m_state.tool == Tool::select && m_state.selection.empty() && !m_state.selectedPanel &&
           !m_sessions.isRunning();
}

void Canvas::showDocumentSettings()
{
    setTool(Tool::select);
    setSelection({});
    setSelectedPanel(std::nullopt);
    stateChanged();
}

void Canvas::changeDocument(const QString& actionName, bool continuous, const DocumentEditor::Mutation& change)
{
    if (continuous)
        applyChange(ContinuousChange::Subject::document, actionName, true, change);
    else
        commitChange(actionName, change);
    m_host.refitFrame();
}

void Canvas::commitChange(const QString& actionName, const DocumentEditor::Mutation& change)
{
    m_sessions.commitTextEditing();
    if (!m_state.isChanging(ContinuousChange::Subject::document)) {
        // A gesture or a style change under way is kept as its own step first (its finish).
        m_editor.perform(actionName, change);
        return;
    }
    // The release of a dragged slider, or a command while it moves: updates replay on the
    // document as the slider found it, so start from what it has made so far and end its
    // change as one step under this name.
    const DocumentModel sofar = m_editor.model();
    m_editor.updateInteraction([&](DocumentModel& doc) {
        doc = sofar;
        change(doc);
    });
    m_state.continuousChange.reset();
    m_editor.endInteraction(actionName);
}

// ---- Continuous changes -------------------------------------------------------------------

void Canvas::applyChange(ContinuousChange::Subject subject, const QString& actionName, bool continuous,
                         const DocumentEditor::Mutation& change)
{
    // A change ended elsewhere (an undo, a command) is no longer ours to end.
    if (m_state.continuousChange && !m_editor.isInteracting())
        m_state.continuousChange.reset();
    const bool open = m_state.isChanging(subject);
    if (continuous) {
        if (!open) {
            // Whatever edits the document next ends this change first, as its own step.
            m_editor.beginInteraction([this] { return finishContinuousChange(); });
            m_state.continuousChange = ContinuousChange{subject, actionName};
        }
        m_state.continuousChange->actionName = actionName;
        m_editor.updateInteraction(change);
    } else if (open) {
        // The release of a dragged slider: the whole drag becomes one step.
        m_editor.updateInteraction(change);
        m_state.continuousChange.reset();
        if (subject == ContinuousChange::Subject::style)
            m_styleEditing.stopWheel();
        m_editor.endInteraction(actionName);
    } else {
        m_editor.perform(actionName, change);
    }
}

void Canvas::dropContinuousChange()
{
    m_state.continuousChange.reset();
    m_styleEditing.stopWheel();
}

void Canvas::endContinuousChange()
{
    // A gesture's interaction is the gesture's to end.
    if (m_state.continuousChange && m_editor.isInteracting())
        m_editor.endInteraction(finishContinuousChange());
}

QString Canvas::finishContinuousChange()
{
    if (m_state.isChanging(ContinuousChange::Subject::style)) {
        m_styleEditing.stopWheel();
        m_styleEditing.storeStyles();
    }
    const std::optional<ContinuousChange> open = std::exchange(m_state.continuousChange, std::nullopt);
    return open ? open->actionName : QString();
}

// ---- Idle return to select ----------------------------------------------------------------

void Canvas::noteActivity()
{
    m_idleTimer.stop();
    const std::int64_t seconds = m_settings.get(setting::toolIdleSeconds);
    if (seconds < 1 || !toolRow(m_state.tool).returnsWhenIdle)
        return;
    m_idleTimer.start(std::chrono::seconds(seconds));
}

void Canvas::returnToHandIfIdle()
{
    const bool busy =
        m_state.tool == Tool::select || m_sessions.isRunning() || m_editor.isInteracting() || m_state.hasDrag();
    if (busy)
        noteActivity();
    else
        setTool(Tool::select);
}

// ---- What is shown ------------------------------------------------------------------------

Rect Canvas::shownBounds() const
{
    if (!m_shownBounds)
        m_shownBounds = canvasBounds(session<CropSession>() ? displayModel() : m_editor.model());
    return *m_shownBounds;
}

DocumentModel Canvas::displayModel() const
{
    const CropSession* crop = session<CropSession>();
    return crop ? crop->shownModel(m_editor.model()) : m_editor.model();
}

double Canvas::pixelsPerPoint(Point point) const
{
    const DocumentModel& model = m_editor.model();
    if (const vorlix::Panel* panel = panelAt(model, point))
        return std::max(panel->pixelsPerPoint, 0.0001) / panel->scale;
    return Exporter::pixelsPerPoint(model, ExportOptions{});
}

} // namespace vorlix
