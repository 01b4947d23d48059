// The left mouse button on the canvas: its events, and what a press grabs with the
// current tool when no session takes it. The gesture it begins is carried on and ended in
// CanvasGestures.cpp.
//
// Canvas points, y downwards. Tolerances are screen points divided by the magnification.

#include "app/editor/canvas/CanvasHandles.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/canvas/ClickCounter.h"
#include "app/support/Beeper.h"
#include "app/support/CopyNotice.h"
#include "app/support/StyleSettings.h"
#include "core/analysis/HighlighterAlignment.h"
#include "core/document/DocumentAnnotations.h"
#include "core/model/Overloaded.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr double annotationHitTolerance = 5;
constexpr int autoscrollIntervalMs = 30;
constexpr double autoscrollMaximumStep = 40; // viewport pixels per tick

} // namespace

struct CanvasView::PointerInput {
    ClickCounter clicks;
    QTimer autoscroll;
    bool pressed = false;
    QPointF position; // viewport pixels, of the last event
    Qt::KeyboardModifiers modifiers;
};

void CanvasView::PointerInputDeleter::operator()(PointerInput* input) const { delete input; }

CanvasView::PointerInput& CanvasView::pointerInput()
{
    if (!m_pointer) {
        m_pointer.reset(new PointerInput);
        m_pointer->autoscroll.setInterval(autoscrollIntervalMs);
        connect(&m_pointer->autoscroll, &QTimer::timeout, this, &CanvasView::autoscroll);
    }
    return *m_pointer;
}

// ---- Qt events --------------------------------------------------------------------------

void CanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CanvasScrollView::mousePressEvent(event);
        return;
    }
    PointerInput& input = pointerInput();
    input.pressed = true;
    input.position = event->position();
    input.modifiers = event->modifiers();
    const int clickCount = input.clicks.press(event->position(), event->timestamp());
    mouseDown(toCanvas(event->position()), event->modifiers(), clickCount);
}

// Qt hands the second press of a double click over as a double-click event instead, and
// the scroll area drops it; the canvas counts clicks itself, so it is a press like any other.
void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    PointerInput& input = pointerInput();
    if (!input.pressed || !(event->buttons() & Qt::LeftButton)) {
        CanvasScrollView::mouseMoveEvent(event);
        return;
    }
    input.position = event->position();
    input.modifiers = event->modifiers();
    const bool moved = mouseDragged(toCanvas(event->position()), event->modifiers());
    if (moved && !viewport()->rect().contains(event->position().toPoint()))
        input.autoscroll.start();
    else if (moved)
        input.autoscroll.stop();
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    PointerInput& input = pointerInput();
    if (event->button() != Qt::LeftButton || !input.pressed) {
        CanvasScrollView::mouseReleaseEvent(event);
        return;
    }
    input.pressed = false;
    input.autoscroll.stop();
    mouseUp();
}

void CanvasView::autoscroll()
{
    PointerInput& input = pointerInput();
    const QRect area = viewport()->rect();
    const QPointF p = input.position;
    const auto overshoot = [](double v, double low, double high) {
        const double past = v < low ? v - low : v > high ? v - high : 0;
        return std::clamp(past, -autoscrollMaximumStep, autoscrollMaximumStep);
    };
    const double dx = overshoot(p.x(), area.left(), area.right());
    const double dy = overshoot(p.y(), area.top(), area.bottom());
    // The crop keeps its gestures apart from the others'.
    const CropSession* crop = session<CropSession>();
    const bool dragging = m_state.hasDrag() || (crop && crop->isDragging());
    if ((dx == 0 && dy == 0) || !input.pressed || !dragging) {
        input.autoscroll.stop();
        return;
    }
    const Point before = scrollGeometry().scrollPosition;
    scrollVisibleOriginTo(visibleRect().origin + Point{dx, dy} * (1 / magnification()));
    if (scrollGeometry().scrollPosition == before)
        return; // at the frame's edge: nothing new comes into view
    mouseDragged(toCanvas(p), input.modifiers);
}

bool CanvasView::cancelGesture()
{
    const bool running = m_state.hasDrag() || m_editor.isInteracting();
    if (!running)
        return false;
    // The marks a gesture leaves go with it.
    std::visit(Overloaded{
                   [this](const drag::SelectingText&) { setTextRegion(std::nullopt); },
                   [this](const drag::Measuring&) { setMeasurement(std::nullopt); },
                   [](const OneOf<drag::None, drag::Pending, drag::Creating, drag::Sketching, drag::Moving,
                                  drag::Resizing, drag::Marquee, drag::SelectingCutOut, drag::MovingPanel,
                                  drag::ScalingPanel, drag::PlacingCallout, drag::CuttingStrip> auto&) {},
               },
               m_state.drag);
    setDrag(drag::None{});
    setGuides({});
    m_state.continuousChange.reset();
    m_wheelTimer.stop();
    m_editor.cancelInteraction();
    if (m_pointer)
        m_pointer->autoscroll.stop();
    updateFrameForCanvas();
    viewport()->unsetCursor();
    refreshCursor();
    return true;
}

// ---- Press --------------------------------------------------------------------------------

void CanvasView::beginGesture()
{
    endContinuousChange();
    m_editor.beginInteraction();
}

void CanvasView::mouseDown(Point point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    noteActivity();
    if (!sessionPress(point, clickCount))
        pressWithTool(point, modifiers.testFlag(Qt::ShiftModifier), clickCount);
}

void CanvasView::pressWithTool(Point point, bool shift, int clickCount)
{
    if (grabsObjects(toolRow(m_state.tool).gesture)) {
        setMeasurement(std::nullopt);
        if (grabHandle(point) || grabAnnotation(point, shift, clickCount) || grabPanel(point, shift))
            return;
        setSelectedPanel(std::nullopt);
        if (!shift)
            setSelection({});
    }
    startToolGesture(point);
}

bool CanvasView::grabHandle(Point point)
{
    const DocumentModel& model = m_editor.model();
    const double m = magnification();
    if (toolRow(m_state.tool).gesture == ToolGesture::hand)
        if (std::optional<PanelCornerHit> corner = panelCorner(model, m_state.selectedPanel, point, m)) {
            beginGesture();
            setDrag(drag::ScalingPanel{corner->id, corner->anchor, std::move(corner->panel)});
            return true;
        }
    std::optional<HandleHit> hit = handle(model, m_state.selection, point, m);
    if (!hit)
        return false;
    beginGesture();
    const Handle grabbed = hit->handle;
    setDrag(drag::Resizing{hit->id, grabbed, std::move(hit->shape), point});
    viewport()->setCursor(vorlix::cursor(grabbed, true));
    return true;
}

bool CanvasView::grabAnnotation(Point point, bool shift, int clickCount)
{
    const DocumentModel& model = m_editor.model();
    const std::optional<QUuid> id = topmostAnnotation(model, point, annotationHitTolerance / magnification());
    if (!id)
        return false;
    if (clickCount == 2)
        if (const std::optional<Annotation> a = annotation(model, *id); a && isTextual(a->kind)) {
            beginEditingText(*id);
            return true;
        }
    std::set<QUuid> selection = m_state.selection;
    if (shift && selection.contains(*id)) {
        selection.erase(*id);
        setSelection(std::move(selection));
        return true;
    }
    if (shift)
        selection.insert(*id);
    else if (!selection.contains(*id))
        selection = {*id};
    setSelection(selection);
    drag::Moving moving{point, {}};
    for (const QUuid& selected : selection)
        if (const std::optional<CanvasShape> shape = canvasShape(model, selected))
            moving.originals.emplace(selected, shape->points);
    beginGesture();
    setDrag(std::move(moving));
    viewport()->setCursor(Qt::ClosedHandCursor);
    return true;
}

bool CanvasView::grabPanel(Point point, bool shift)
{
    if (toolRow(m_state.tool).gesture != ToolGesture::hand || shift)
        return false;
    const vorlix::Panel* panel = panelAt(m_editor.model(), point);
    if (!panel)
        return false;
    const drag::MovingPanel moving{panel->id, point, panel->origin};
    setSelection({});
    setSelectedPanel(moving.id);
    beginGesture();
    setDrag(moving);
    viewport()->setCursor(Qt::ClosedHandCursor);
    return true;
}

void CanvasView::startToolGesture(Point point)
{
    const ToolRow& row = toolRow(m_state.tool);
    const DocumentModel& model = m_editor.model();
    switch (row.gesture) {
    case ToolGesture::hand:
        setDrag(drag::Marquee{point, point, m_state.selection});
        return;
    case ToolGesture::draw:
        if (worksOnPanels(row.tool) && !panelAt(model, point))
            Beeper::beep();
        else
            setDrag(drag::Pending{point, *row.kind});
        return;
    case ToolGesture::place: {
        const AnnotationKind kind = *row.kind;
        const QString text = kind == AnnotationKind::stamp ? m_settings.get(setting::currentStamp) : QString();
        place({kind, {point}, text, style(kind)}, u"Aggiungi "_s + displayName(kind));
        return;
    }
    case ToolGesture::type:
        beginNewText(point, *row.kind, std::nullopt);
        return;
    case ToolGesture::callout:
        setDrag(drag::PlacingCallout{point, point});
        return;
    case ToolGesture::crop: // the crop session takes presses; without one there is nothing to crop
        return;
    case ToolGesture::readText:
        setTextRegion(Rect(point, Size{}));
        setDrag(drag::SelectingText{point});
        return;
    case ToolGesture::measure:
        setSelection({});
        setMeasurement(Measurement{point, point});
        setDrag(drag::Measuring{});
        return;
    case ToolGesture::cutStrip:
        if (const vorlix::Panel* panel = panelAt(model, point))
            setDrag(drag::CuttingStrip{panel->id, point, point});
        else
            Beeper::beep();
        return;
    case ToolGesture::cutOut:
        setDrag(drag::SelectingCutOut{point, point});
        return;
    case ToolGesture::pickColor:
        m_state.hoveredColor = m_sampler.color(point, model, m_images);
        if (onHoverColor)
            onHoverColor(m_state.hoveredColor);
        copyHoveredColor();
        return;
    }
}

// ---- Helpers ------------------------------------------------------------------------------

void CanvasView::alignHighlighterToText(const QUuid& id)
{
    DocumentModel aligned = m_editor.model();
    vorlix::alignHighlighterToText(aligned, id, m_images);
    m_editor.updateInteraction([&](DocumentModel& doc) { doc = std::move(aligned); });
}

void CanvasView::copyHoveredColor()
{
    if (!m_state.hoveredColor) {
        Beeper::beep();
        return;
    }
    const QString hex = m_state.hoveredColor->hexString();
    QGuiApplication::clipboard()->setText(hex);
    CopyNotice::show(u"Colore "_s + hex + u" copiato"_s, window());
}

} // namespace vorlix
