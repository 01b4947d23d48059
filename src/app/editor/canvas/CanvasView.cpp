#include "app/editor/canvas/CanvasView.h"
#include "app/support/EditorSettings.h"
#include "app/support/StyleSettings.h"

#include "app/editor/canvas/CanvasFrame.h"
#include "app/editor/canvas/CanvasOverlays.h"
#include "app/editor/canvas/ChangedRegion.h"
#include "app/editor/canvas/TextRegionPopover.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "core/model/Overloaded.h"
#include "core/model/PanelGeometry.h"
#include "core/render/Renderer.h"

#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

CanvasView::CanvasView(DocumentEditor& editor, const ImageProviding& images, Settings& settings, QWidget* parent)
    : CanvasScrollView(parent), m_editor(editor), m_images(images), m_settings(settings)
{
    m_state.cutOutSensitivity = settings.get(setting::cutOutSensitivity);
    m_state.styles = settings.get(setting::toolStyles);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &CanvasView::returnToHandIfIdle);
    m_wheelTimer.setSingleShot(true);
    m_wheelTimer.setInterval(600);
    connect(&m_wheelTimer, &QTimer::timeout, this, &CanvasView::wheelDidStop);
    m_scrollSettle.setSingleShot(true);
    m_scrollSettle.setInterval(scrollSettleTime);
    connect(&m_scrollSettle, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    viewport()->setMouseTracking(true); // hover feedback
    m_editorSubscription = m_editor.subscribe([this](const DocumentChange& change) { modelDidChange(change); });
    m_notificationConnection =
        settings.notifications().observe(setting::toolStylesDidReset, this, [this] { toolStylesDidReset(); });
    updateFrameForCanvas();
}

CanvasView::~CanvasView()
{
    tearDown();
    // Gone before this canvas's members: the widget's signals reach them.
    delete m_textEditor.data();
}

void CanvasView::tearDown()
{
    m_isTornDown = true;
    closeTextPopover();
    m_state.textRegion.reset();
    disconnect(m_notificationConnection);
    m_editorSubscription.cancel();
    m_idleTimer.stop();
    // A style change still open (the wheel's) is kept as the step it would have become.
    if (m_state.isChanging(ContinuousChange::Subject::style))
        endContinuousChange();
    m_wheelTimer.stop();
    m_scrollSettle.stop();
}

// ---- State changes ----------------------------------------------------------------------

void CanvasView::stateChanged()
{
    if (onStateChange)
        onStateChange();
}

void CanvasView::setTool(Tool tool)
{
    const Tool old = m_state.tool;
    const ToolGesture was = toolRow(old).gesture;
    const ToolGesture gesture = toolRow(tool).gesture;
    m_state.tool = tool;
    noteActivity();
    // Leaving the crop tool applies the crop; only Escape or cancelling drops it.
    if (was != ToolGesture::crop && gesture == ToolGesture::crop)
        beginCrop();
    else if (was == ToolGesture::crop && gesture != ToolGesture::crop)
        applyCrop();
    // A tool's own marks and session go with it.
    if (gesture != ToolGesture::measure)
        setMeasurement(std::nullopt);
    if (gesture != ToolGesture::readText)
        setTextRegion(std::nullopt);
    if (gesture != ToolGesture::cutOut)
        cancelCutOut();
    commitTextEditing();
    if (tool != Tool::select && tool != old) {
        setSelection({});
        setSelectedPanel(std::nullopt);
    }
    refreshCursor();
    stateChanged();
}

void CanvasView::setSelection(std::set<QUuid> selection)
{
    const bool changed = selection != m_state.selection;
    m_state.selection = std::move(selection);
    viewport()->update();
    if (!m_state.selection.empty())
        setSelectedPanel(std::nullopt); // selecting annotations ends a panel selection
    if (changed)
        stateChanged();
}

void CanvasView::setSelectedPanel(std::optional<QUuid> panelID)
{
    const bool changed = panelID != m_state.selectedPanel;
    m_state.selectedPanel = panelID;
    viewport()->update();
    if (changed)
        stateChanged();
}

void CanvasView::setGuides(std::vector<Guide> guides)
{
    m_state.guides = std::move(guides);
    viewport()->update();
}

void CanvasView::setMeasurement(std::optional<Measurement> measurement)
{
    const bool presenceChanged = measurement.has_value() != m_state.measurement.has_value();
    m_state.measurement = measurement;
    viewport()->update();
    if (presenceChanged)
        stateChanged();
}

void CanvasView::setTextRegion(std::optional<Rect> region)
{
    m_state.textRegion = region;
    if (m_textPopover && region != m_textPopoverRegion)
        closeTextPopover(); // a popover belongs to the region it shows
    viewport()->update();
}

void CanvasView::setDrag(Drag drag)
{
    m_state.drag = std::move(drag);
    viewport()->update();
}

Style CanvasView::style(AnnotationKind kind) const
{
    const auto it = m_state.styles.find(kind);
    return it != m_state.styles.end() ? it->second : Style::defaults(kind);
}

QUuid CanvasView::place(const CanvasShape& shape, const QString& actionName)
{
    const QUuid id = QUuid::createUuid();
    m_editor.perform(actionName, [&](DocumentModel& doc) { insert(doc, shape, id); });
    setSelection({id});
    return id;
}

void CanvasView::setNumberingStart(std::int64_t start)
{
    m_editor.perform(u"Cambia numero di partenza"_s, [start](DocumentModel& doc) { doc.numberingStart = start; });
}

void CanvasView::toolStylesDidReset()
{
    m_state.styles = m_settings.get(setting::toolStyles);
    stateChanged();
}

void CanvasView::modelDidChange(const DocumentChange& change)
{
    if (m_state.continuousChange && !m_editor.isInteracting()) {
        // The open change was ended or cancelled elsewhere (Escape): nothing is left to end.
        if (m_state.continuousChange->subject == ContinuousChange::Subject::style)
            m_wheelTimer.stop();
        m_state.continuousChange.reset();
    }
    m_sampler.invalidate();
    followCropPanel();
    const std::optional<Rect> boundsBefore = std::exchange(m_shownBounds, std::nullopt);
    const std::vector<QUuid> ids = annotationIDsInDrawOrder(m_editor.model());
    const std::set<QUuid> existing(ids.begin(), ids.end());
    if (!std::includes(existing.begin(), existing.end(), m_state.selection.begin(), m_state.selection.end())) {
        std::set<QUuid> kept;
        std::set_intersection(m_state.selection.begin(), m_state.selection.end(), existing.begin(), existing.end(),
                              std::inserter(kept, kept.end()));
        setSelection(std::move(kept));
    }
    if (!m_editor.isInteracting())
        updateFrameForCanvas();
    repaintChange(change, boundsBefore);
    stateChanged();
}

void CanvasView::repaintChange(const DocumentChange& change, const std::optional<Rect>& boundsBefore)
{
    // Only a gesture's steps come often enough to be worth comparing; the work area's
    // border moves with the bounds, which then repaint whole.
    std::optional<Rect> region;
    if (change.cause == ChangeCause::interactionUpdate && !session<CropSession>() && boundsBefore == shownBounds())
        region = changedCanvasRect(change.before, change.after);
    if (!region) {
        viewport()->update();
        return;
    }
    if (region->isNull())
        return;
    // Handle dots and dashed boxes reach a few screen points beyond a shape, text and
    // shape outlines a little beyond its bounds.
    const double m = magnification();
    const double margin = 8 / m + 4;
    viewport()->update(toViewport(region->insetBy(-margin, -margin)).adjusted(-1, -1, 1, 1));
}

// ---- Continuous changes -------------------------------------------------------------------

void CanvasView::applyChange(ContinuousChange::Subject subject, const QString& actionName, bool continuous,
                             const DocumentEditor::Mutation& change)
{
    // A change ended elsewhere (an undo, a command) is no longer ours to end.
    if (m_state.continuousChange && !m_editor.isInteracting())
        m_state.continuousChange.reset();
    const bool open = m_state.isChanging(subject);
    if (continuous) {
        if (!open) {
            // Whatever edits the document next ends this change first, as its own step.
            m_editor.beginInteraction([this] { endContinuousChange(); });
            m_state.continuousChange = ContinuousChange{subject, actionName};
        }
        m_state.continuousChange->actionName = actionName;
        m_editor.updateInteraction(change);
    } else if (open) {
        // The release of a dragged slider: the whole drag becomes one step.
        m_editor.updateInteraction(change);
        m_state.continuousChange.reset();
        if (subject == ContinuousChange::Subject::style)
            m_wheelTimer.stop();
        m_editor.endInteraction(actionName);
    } else {
        m_editor.perform(actionName, change);
    }
}

void CanvasView::endContinuousChange()
{
    if (m_state.isChanging(ContinuousChange::Subject::style)) {
        m_wheelTimer.stop();
        m_settings.set(setting::toolStyles, m_state.styles);
    } else if (!m_editor.isInteracting() || m_state.hasDrag()) {
        return; // a gesture's interaction is the gesture's to end
    }
    const std::optional<ContinuousChange> open = std::exchange(m_state.continuousChange, std::nullopt);
    m_editor.endInteraction(open ? open->actionName : QString());
}

void CanvasView::wheelDidStop()
{
    if (m_state.isChanging(ContinuousChange::Subject::style)) {
        endContinuousChange();
        return;
    }
    // The wheel changed only default styles (of the tool, or of the text being typed).
    m_settings.set(setting::toolStyles, m_state.styles);
}

// ---- Idle return to select ----------------------------------------------------------------

void CanvasView::noteActivity()
{
    m_idleTimer.stop();
    const std::int64_t seconds = m_settings.get(setting::toolIdleSeconds);
    if (seconds < 1 || !toolRow(m_state.tool).returnsWhenIdle)
        return;
    m_idleTimer.start(std::chrono::seconds(seconds));
}

void CanvasView::returnToHandIfIdle()
{
    const bool busy =
        m_state.tool == Tool::select || m_state.hasSession() || m_editor.isInteracting() || m_state.hasDrag();
    if (busy)
        noteActivity();
    else
        setTool(Tool::select);
}

// ---- Frame and zoom -----------------------------------------------------------------------

Rect CanvasView::shownBounds() const
{
    if (!m_shownBounds)
        m_shownBounds = canvasBounds(session<CropSession>() ? displayModel() : m_editor.model());
    return *m_shownBounds;
}

std::optional<Rect> CanvasView::opaqueCanvasRect() const
{
    const auto* background = std::get_if<ColorBackground>(&m_editor.model().background);
    if (session<CropSession>() || !background || background->color.alpha < 1)
        return std::nullopt;
    return shownBounds();
}

DocumentModel CanvasView::displayModel() const
{
    const CropSession* crop = session<CropSession>();
    return crop ? crop->shownModel(m_editor.model()) : m_editor.model();
}

double CanvasView::pixelsPerPoint(Point point) const
{
    const DocumentModel& model = m_editor.model();
    if (const vorlix::Panel* panel = panelAt(model, point))
        return std::max(panel->pixelsPerPoint, 0.0001) / panel->scale;
    return Exporter::pixelsPerPoint(model, ExportOptions{});
}

void CanvasView::applyFrameForCanvas()
{
    const ScrollGeometry& geometry = scrollGeometry();
    FrameRequest request;
    request.canvasBounds = shownBounds();
    request.clipSize = clipSize();
    request.inWindow = isVisible();
    request.visibleRect = request.inWindow ? visibleRect() : Rect();
    request.isInteracting = m_editor.isInteracting();
    request.lastClipSize = m_state.lastClipSize;
    const QPoint clipOrigin = viewport()->mapTo(window(), QPoint());
    const Point origin{double(clipOrigin.x()), double(clipOrigin.y())};
    if (m_state.lastClipOrigin && origin != *m_state.lastClipOrigin && request.inWindow) {
        // What the view showed at its top-left before the resize, which already re-centred
        // the axes where the frame is smaller than the view.
        ScrollGeometry before = geometry;
        before.viewportSize = {m_state.lastClipSize.width * geometry.magnification,
                               m_state.lastClipSize.height * geometry.magnification};
        request.placeShift = (origin - *m_state.lastClipOrigin) * (1 / geometry.magnification) +
                             (before.visibleRect().origin - request.visibleRect.origin);
    }
    m_state.lastClipOrigin = origin;
    request.currentBounds = Rect(geometry.boundsOrigin, geometry.frameSize);
    request.didInitialScroll = m_state.didInitialScroll;

    const FramePlan plan = planFrame(request);
    m_state.lastClipSize = plan.lastClipSize;
    m_state.didInitialScroll = plan.didInitialScroll;
    if (plan.bounds)
        setFrame(plan.bounds->origin, plan.bounds->size);
    if (plan.scrollTo)
        scrollVisibleOriginTo(*plan.scrollTo);
}

int CanvasView::updateFrameForCanvas()
{
    return refitFrame(
        m_state.isUpdatingFrame, [this] { applyFrameForCanvas(); },
        [this] { return clipSize() != m_state.lastClipSize; });
}

void CanvasView::clipSizeDidChange() { updateFrameForCanvas(); }

// Frames of a scroll composite kept pictures of the shapes, which a scroll by whole
// pixels leaves valid; the still view is drawn directly once more.
void CanvasView::contentsDidScroll() { m_scrollSettle.start(); }

void CanvasView::showEvent(QShowEvent* event)
{
    CanvasScrollView::showEvent(event);
    // Now in a window: the first refit that can scroll to the content.
    updateFrameForCanvas();
}

double CanvasView::fitMagnification() const
{
    Rect content = shownBounds();
    if (content.isEmpty())
        content = Rect(0, 0, 100, 100).insetBy(-FrameRequest::emptyMargin, -FrameRequest::emptyMargin);
    const QSize room = maximumViewportSize();
    return ScrollGeometry::fitMagnification(content, {double(room.width()), double(room.height())});
}

void CanvasView::zoomToFit()
{
    const Rect content = shownBounds();
    const Point centre = content.isEmpty() ? Point{50, 50} : content.center();
    setMagnification(fitMagnification(), centre);
    centreOn(centre);
}

// ---- Drawing ------------------------------------------------------------------------------

void CanvasView::paintCanvas(QPainter& painter, const Rect& dirty)
{
    const double m = magnification();
    const CanvasOverlays::Colors colors = CanvasOverlays::Colors::from(palette());
    const DocumentModel& model = m_editor.model();
    const CropSession* crop = session<CropSession>();
    std::optional<DocumentModel> cropped;
    if (crop)
        cropped = crop->shownModel(model);
    const DocumentModel& shown = cropped ? *cropped : model;

    CanvasOverlays::drawWorkArea(painter, shown, shownBounds(), dirty, m, colors);

    Renderer::Options options;
    if (const TextSession* typing = session<TextSession>(); typing && typing->annotationID())
        options.hiddenAnnotationIDs.insert(*typing->annotationID());
    options.displayPixelsPerPoint = m * viewport()->devicePixelRatioF();
    options.cache = &m_renderCache;
    // A crop being dragged, or a scroll, leaves every shape as it is.
    options.reusesShapePictures = m_editor.isInteracting() || (crop && crop->isDragging()) || m_scrollSettle.isActive();
    options.visibleRect = dirty;
    Renderer::draw(shown, m_images, painter, options);

    // The session's layer over the document; the crop overlay alone goes over a crop.
    const bool marksShown = std::visit(Overloaded{
                                           [&](const TextSession& typing) {
                                               Renderer::draw(painter, typing.shape());
                                               return true;
                                           },
                                           [&](const CropSession& running) {
                                               running.draw(painter, model, m, colors.accent);
                                               return false;
                                           },
                                           [](const OneOf<NoSession, CutOutSession> auto&) { return true; },
                                       },
                                       m_state.session);
    if (!marksShown)
        return;
    CanvasOverlays::drawSelection(painter, model, m_state.selection, session<TextSession>() != nullptr, m, colors);
    drawMeasurement(painter);
    drawAutoRuler(painter);
    CanvasOverlays::drawPanelSelection(painter, model, m_state.guides, m_state.selectedPanel, m, colors);
    if (m_state.textRegion)
        CanvasOverlays::drawRegion(painter, *m_state.textRegion, true, m, colors);
    // The cut-out veils every mark but the gesture's.
    if (const CutOutSession* cutOut = session<CutOutSession>()) {
        const ScrollGeometry& geometry = scrollGeometry();
        const Rect everything = Rect(geometry.boundsOrigin, geometry.frameSize).united(visibleRect());
        cutOut->draw(painter, dirty, everything, m, colors, palette().color(QPalette::Window));
    }
    CanvasOverlays::drawGesture(painter, model, m_state.drag, m, colors);
}

} // namespace vorlix
