// The pointer gestures of the canvas after their press: how each drag event carries one on
// and what its release commits, with one overload per gesture of `Drag`. A gesture that
// edits opens one editor interaction and restates the whole gesture from its press at
// every drag event, so the release commits it as one undo step (or none when nothing
// changed). Cancelling one (CanvasPointer.cpp) and drawing its preview (CanvasOverlays)
// are visits with one overload per gesture too.
//
// Canvas points, y downwards. Tolerances are screen points divided by the magnification.

#include "app/editor/canvas/Canvas.h"
#include "app/editor/canvas/CanvasHandles.h"
#include "app/editor/canvas/PanelSnapping.h"
#include "core/analysis/HighlighterAlignment.h"
#include "core/document/CropAndStrips.h"
#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelComposition.h"
#include "core/model/Overloaded.h"
#include "core/shapes/KindBehaviour.h"
#include "core/shapes/PencilGeometry.h"
#include "core/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr double dragStartDistance = 3; // screen points
constexpr double pencilStep = 1;        // screen points
constexpr double calloutMinimum = 8;
constexpr double measurementMinimum = 2;
constexpr double pencilSimplification = 0.6;
constexpr double lensMinimumSide = 8; // canvas points
constexpr Point calloutBoxOffset{40, -60};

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

// ---- Drag: one overload per gesture -----------------------------------------------------

// How a drag event carries each gesture on: true when it moved on (and may autoscroll).
// A gesture that edits restates its whole change from the press at every event.
struct Canvas::GestureStep {
    Canvas& canvas;
    Point point;
    Qt::KeyboardModifiers modifiers;

    bool shift() const { return modifiers.testFlag(Qt::ShiftModifier); }
    const DocumentModel& model() const { return canvas.m_editor.model(); }
    double magnification() const { return canvas.m_host.magnification(); }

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
        return canvas.drag(point, modifiers);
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
        canvas.m_host.redrawAll();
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
        canvas.m_host.redrawAll();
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
        canvas.m_host.redrawAll();
        return true;
    }

    bool operator()(drag::CuttingStrip& strip) const
    {
        strip.current = point;
        canvas.m_host.redrawAll();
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

bool Canvas::drag(Point point, Qt::KeyboardModifiers modifiers)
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
struct Canvas::GestureEnd {
    Canvas& canvas;

    DocumentEditor& editor() const { return canvas.m_editor; }
    double magnification() const { return canvas.m_host.magnification(); }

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
        canvas.m_host.redrawAll();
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
        canvas.m_host.redrawAll();
        return false;
    }

    // A measurement too short to read is dropped.
    bool operator()(const drag::Measuring&) const
    {
        const std::optional<Measurement>& measurement = canvas.m_state.measurement;
        if (measurement && measurement->start.distance(measurement->end) < measurementMinimum / magnification())
            canvas.setMeasurement(std::nullopt);
        canvas.m_host.redrawAll();
        return true;
    }
};

void Canvas::release()
{
    noteActivity();
    if (sessionRelease())
        return;
    const Drag gesture = m_state.drag;
    if (!std::visit(GestureEnd{*this}, gesture))
        return;
    setDrag(drag::None{});
    m_host.refitFrame();
    // What a click would do now where the pointer rests, without waiting for it to move.
    m_host.setCursor(std::nullopt);
    m_host.refreshCursor();
}

} // namespace vorlix
