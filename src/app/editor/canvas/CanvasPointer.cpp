// The left mouse button on the canvas: what a press grabs, how each drag carries the
// gesture on, and what the release commits. A gesture that edits opens one editor
// interaction and restates the whole gesture from its press at every drag event, so the
// release commits it as one undo step (or none when nothing changed).
//
// Canvas points, y downwards. Tolerances are screen points divided by the magnification.

#include "app/editor/canvas/CanvasHandles.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/canvas/ClickCounter.h"
#include "app/editor/canvas/PanelSnapping.h"
#include "app/support/Beeper.h"
#include "app/support/CopyNotice.h"
#include "core/analysis/HighlighterAlignment.h"
#include "core/document/CropAndStrips.h"
#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelComposition.h"
#include "core/model/Overloaded.h"
#include "core/shapes/PencilGeometry.h"
#include "core/shapes/ShapeGeometry.h"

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

constexpr double dragStartDistance = 3; // screen points
constexpr double pencilStep = 1;        // screen points
constexpr double annotationHitTolerance = 5;
constexpr double calloutMinimum = 8;
constexpr double measurementMinimum = 2;
constexpr double pencilSimplification = 0.6;
constexpr double lensMinimumSide = 8; // canvas points
constexpr Point calloutBoxOffset{40, -60};
constexpr int autoscrollIntervalMs = 30;
constexpr double autoscrollMaximumStep = 40; // viewport pixels per tick

// Kinds whose two points span a box, which Shift makes square.
bool spansBox(AnnotationKind kind) { return isRectangular(kind) || kind == AnnotationKind::lens; }

// `point` moved so that both offsets from `start` have the larger magnitude, each keeping
// its sign: a square box, or a 45 degree diagonal.
Point squared(Point start, Point point)
{
    const double dx = point.x - start.x;
    const double dy = point.y - start.y;
    const double reach = std::max(std::abs(dx), std::abs(dy));
    return {start.x + std::copysign(reach, dx), start.y + std::copysign(reach, dy)};
}

// A lens's source with each side at least the minimum, grown about its centre.
Rect lensSource(Point a, Point b)
{
    Rect r = Rect::corner(a, b).standardized();
    const Point c = r.center();
    if (r.size.width < lensMinimumSide)
        r = Rect(c.x - lensMinimumSide / 2, r.origin.y, lensMinimumSide, r.size.height);
    if (r.size.height < lensMinimumSide)
        r = Rect(r.origin.x, c.y - lensMinimumSide / 2, r.size.width, lensMinimumSide);
    return r;
}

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
    const DocumentModel& model = m_editor.model();
    switch (toolRow(m_state.tool).gesture) {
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
    case ToolGesture::hand:
    case ToolGesture::draw:
    case ToolGesture::place:
    case ToolGesture::type:
    case ToolGesture::callout:
    case ToolGesture::crop:
        setMeasurement(std::nullopt);
        if (grabHandle(point) || grabAnnotation(point, shift, clickCount) || grabPanel(point, shift))
            return;
        setSelectedPanel(std::nullopt);
        if (!shift)
            setSelection({});
        pressOnNothing(point);
        return;
    }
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

void CanvasView::pressOnNothing(Point point)
{
    const ToolRow& row = toolRow(m_state.tool);
    switch (row.gesture) {
    case ToolGesture::hand:
        setDrag(drag::Marquee{point, point, m_state.selection});
        return;
    case ToolGesture::draw:
        if (worksOnPanels(row.tool) && !panelAt(m_editor.model(), point))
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
    case ToolGesture::readText:
    case ToolGesture::measure:
    case ToolGesture::cutStrip:
    case ToolGesture::cutOut:
    case ToolGesture::pickColor:
        return;
    }
}

// ---- Drag: one overload per gesture -----------------------------------------------------

// How a drag event carries each gesture on: true when it moved on (and may autoscroll).
// A gesture that edits restates its whole change from the press at every event.
struct CanvasView::GestureStep {
    CanvasView& canvas;
    Point point;
    Qt::KeyboardModifiers modifiers;

    bool shift() const { return modifiers.testFlag(Qt::ShiftModifier); }
    const DocumentModel& model() const { return canvas.m_editor.model(); }
    double magnification() const { return canvas.magnification(); }

    bool operator()(drag::None&) const { return false; }

    // Nothing exists until the pointer travels far enough; then the shape is begun.
    bool operator()(drag::Pending& pending) const
    {
        if (pending.start.distance(point) < dragStartDistance / magnification())
            return false;
        const Point start = pending.start;
        const AnnotationKind kind = pending.kind;
        canvas.beginGesture();
        const QUuid id = QUuid::createUuid();
        if (kind == AnnotationKind::pencil)
            canvas.m_state.drag = drag::Sketching{id, {start}};
        else
            canvas.m_state.drag = drag::Creating{id, kind, start};
        return canvas.mouseDragged(point, modifiers);
    }

    bool operator()(drag::Creating& creating) const
    {
        const AnnotationKind kind = creating.kind;
        const Point start = creating.start;
        Style shapeStyle = canvas.style(kind);
        const Point end = !shift() ? point : spansBox(kind) ? squared(start, point) : point.snappedAngle(start);
        std::vector<Point> points{start, end};
        if (kind == AnnotationKind::lens) {
            const Rect source = lensSource(start, end);
            points =
                LensGeometry::points(source, LensGeometry::defaultMagnifiedRect(source, shapeStyle.filterIntensity));
        }
        if (kind == AnnotationKind::highlighter)
            if (const std::optional<bool> dark =
                    isDarkBackground(model(), points, shapeStyle.lineWidth, canvas.m_images))
                shapeStyle.opacity = *dark ? 0.25 : 0.7;
        const CanvasShape shape{kind, std::move(points), {}, std::move(shapeStyle)};
        const QUuid id = creating.id;
        canvas.m_editor.updateInteraction([&](DocumentModel& doc) { insert(doc, shape, id); });
        return true;
    }

    bool operator()(drag::Sketching& sketching) const
    {
        if (sketching.points.empty() || sketching.points.back().distance(point) < pencilStep / magnification())
            return false;
        sketching.points.push_back(point);
        const CanvasShape shape{AnnotationKind::pencil, sketching.points, {}, canvas.style(AnnotationKind::pencil)};
        const QUuid id = sketching.id;
        canvas.m_editor.updateInteraction([&](DocumentModel& doc) { insert(doc, shape, id); });
        return true;
    }

    // Shift keeps the move horizontal or vertical, whichever it mostly is.
    bool operator()(drag::Moving& moving) const
    {
        Point offset = point - moving.start;
        if (shift()) {
            if (std::abs(offset.y) < std::abs(offset.x))
                offset.y = 0;
            else
                offset.x = 0;
        }
        canvas.m_editor.updateInteraction([&](DocumentModel& doc) {
            for (const auto& [id, points] : moving.originals) {
                std::vector<Point> moved = points;
                for (Point& p : moved)
                    p = p + offset;
                setCanvasPoints(doc, id, moved);
            }
        });
        return true;
    }

    bool operator()(drag::Resizing& resizing) const
    {
        Point target = point;
        if (resizing.handle.kind == HandleKind::moveMagnified)
            if (const std::optional<LensGeometry> lens = resizing.original.lens())
                target = lens->magnifiedCenter() + (point - resizing.start);
        const std::vector<Point> points = resizing.original.resized(resizing.handle, target, shift());
        canvas.m_editor.updateInteraction([&](DocumentModel& doc) { setCanvasPoints(doc, resizing.id, points); });
        return true;
    }

    // What the band meets joins the selection it started from.
    bool operator()(drag::Marquee& marquee) const
    {
        marquee.current = point;
        const Rect band = Rect::corner(marquee.start, point);
        std::set<QUuid> selection = marquee.base;
        for (const QUuid& id : annotationIDsInDrawOrder(model()))
            if (const std::optional<CanvasShape> shape = canvasShape(model(), id);
                shape && shape->bounds().intersects(band))
                selection.insert(id);
        canvas.viewport()->update();
        canvas.setSelection(std::move(selection));
        return true;
    }

    bool operator()(drag::SelectingText& text) const
    {
        canvas.setTextRegion(Rect::corner(text.start, point).standardized());
        return true;
    }

    bool operator()(drag::SelectingCutOut& cutOut) const
    {
        cutOut.current = point;
        canvas.viewport()->update();
        return true;
    }

    // The panel snaps to its neighbours' edges unless Control is held.
    bool operator()(drag::MovingPanel& moving) const
    {
        const QUuid id = moving.id;
        const Point proposed = moving.origin + (point - moving.start);
        SnappedOrigin snapped =
            snappedPanelOrigin(model(), id, proposed, modifiers.testFlag(Qt::ControlModifier), magnification());
        canvas.setGuides(std::move(snapped.guides));
        canvas.m_editor.updateInteraction([&](DocumentModel& doc) { movePanel(doc, id, snapped.origin); });
        return true;
    }

    bool operator()(drag::ScalingPanel& scaling) const
    {
        canvas.m_editor.updateInteraction(
            [&](DocumentModel& doc) { scalePanelByCorner(doc, scaling.id, scaling.anchor, scaling.original, point); });
        return true;
    }

    bool operator()(drag::PlacingCallout& callout) const
    {
        callout.current = point;
        canvas.viewport()->update();
        return true;
    }

    bool operator()(drag::CuttingStrip& strip) const
    {
        strip.current = point;
        canvas.viewport()->update();
        return true;
    }

    // Shift makes the measurement a square.
    bool operator()(drag::Measuring&) const
    {
        if (const std::optional<Measurement>& measurement = canvas.m_state.measurement) {
            const Point start = measurement->start;
            canvas.setMeasurement(Measurement{start, shift() ? squared(start, point) : point});
        }
        return true;
    }
};

bool CanvasView::mouseDragged(Point point, Qt::KeyboardModifiers modifiers)
{
    noteActivity();
    if (sessionDrag(point, modifiers.testFlag(Qt::ShiftModifier)))
        return true;
    return std::visit(GestureStep{*this, point, modifiers}, m_state.drag);
}

// ---- Release: one overload per gesture --------------------------------------------------

// What a release commits for each gesture, which is still the canvas's drag meanwhile.
// False when the gesture hands over to what it began (a text, a cut): the pointer's
// feedback is then theirs.
struct CanvasView::GestureEnd {
    CanvasView& canvas;

    DocumentEditor& editor() const { return canvas.m_editor; }
    double magnification() const { return canvas.magnification(); }

    bool operator()(const drag::None&) const { return true; }
    // A press that never travelled far enough draws nothing.
    bool operator()(const drag::Pending&) const { return true; }

    bool operator()(const drag::Creating& creating) const
    {
        if (creating.kind == AnnotationKind::highlighter)
            canvas.alignHighlighterToText(creating.id);
        editor().endInteraction(u"Disegna "_s + displayName(creating.kind));
        if (annotation(editor().model(), creating.id))
            canvas.setSelection({creating.id});
        return true;
    }

    bool operator()(const drag::Sketching& sketching) const
    {
        const CanvasShape shape{AnnotationKind::pencil,
                                PencilGeometry::simplify(sketching.points, pencilSimplification / magnification()),
                                {},
                                canvas.style(AnnotationKind::pencil)};
        editor().updateInteraction([&](DocumentModel& doc) { insert(doc, shape, sketching.id); });
        editor().endInteraction(u"Disegna "_s + displayName(AnnotationKind::pencil));
        if (annotation(editor().model(), sketching.id))
            canvas.setSelection({sketching.id});
        return true;
    }

    bool operator()(const drag::Moving& moving) const
    {
        std::set<QUuid> ids;
        for (const auto& entry : moving.originals)
            ids.insert(entry.first);
        editor().endInteraction(u"Sposta "_s + vorlix::objectName(editor().model(), ids));
        return true;
    }

    bool operator()(const drag::Resizing& resizing) const
    {
        const QString verb = resizing.handle.kind == HandleKind::bend            ? u"Curva"_s
                             : resizing.handle.kind == HandleKind::moveMagnified ? u"Sposta"_s
                                                                                 : u"Ridimensiona"_s;
        editor().endInteraction(verb + u' ' + vorlix::objectName(editor().model(), {resizing.id}));
        return true;
    }

    bool operator()(const drag::Marquee&) const
    {
        canvas.viewport()->update();
        return true;
    }

    bool operator()(const drag::SelectingText&) const
    {
        canvas.setDrag(drag::None{});
        canvas.recognizeText();
        return true;
    }

    bool operator()(const drag::SelectingCutOut& cutOut) const
    {
        canvas.setDrag(drag::None{});
        canvas.beginCutOut(Rect::corner(cutOut.start, cutOut.current).standardized());
        return true;
    }

    bool operator()(const drag::MovingPanel&) const
    {
        editor().endInteraction(u"Sposta pannello"_s);
        canvas.setGuides({});
        return true;
    }

    bool operator()(const drag::ScalingPanel&) const
    {
        editor().endInteraction(u"Ridimensiona pannello"_s);
        return true;
    }

    // A click without a drag puts the box up and to the right of the tip.
    bool operator()(const drag::PlacingCallout& callout) const
    {
        const Point box = callout.current.distance(callout.tip) < calloutMinimum / magnification()
                              ? callout.tip + calloutBoxOffset
                              : callout.current;
        canvas.setDrag(drag::None{});
        canvas.beginNewText(box, AnnotationKind::callout, callout.tip);
        return false;
    }

    bool operator()(const drag::CuttingStrip& strip) const
    {
        canvas.setDrag(drag::None{});
        canvas.endContinuousChange();
        editor().perform(u"Taglia una striscia"_s,
                         [&](DocumentModel& doc) { removeStrip(doc, strip.panelID, strip.start, strip.current); });
        canvas.viewport()->update();
        return false;
    }

    // A measurement too short to read is dropped.
    bool operator()(const drag::Measuring&) const
    {
        const std::optional<Measurement>& measurement = canvas.m_state.measurement;
        if (measurement && measurement->start.distance(measurement->end) < measurementMinimum / magnification())
            canvas.setMeasurement(std::nullopt);
        canvas.viewport()->update();
        return true;
    }
};

void CanvasView::mouseUp()
{
    noteActivity();
    if (sessionRelease())
        return;
    const Drag gesture = m_state.drag;
    if (!std::visit(GestureEnd{*this}, gesture))
        return;
    setDrag(drag::None{});
    updateFrameForCanvas();
    // What a click would do now where the pointer rests, without waiting for it to move.
    viewport()->unsetCursor();
    refreshCursor();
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
