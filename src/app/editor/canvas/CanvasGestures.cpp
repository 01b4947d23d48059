// The pointer gestures of the canvas's tools: what a press grabs with the current tool
// when no session takes it, how each drag event carries the gesture on and what its
// release commits, with one overload per gesture of `Drag`. A gesture that edits opens one
// editor interaction and restates the whole gesture from its press at every drag event,
// so the release commits it as one undo step (or none when nothing changed). Cancelling
// one and drawing its preview (CanvasOverlays) are visits with one overload per gesture too.
//
// Canvas points, y downwards. Tolerances are screen points divided by the magnification.

#include "app/editor/canvas/CanvasGestures.h"
#include "app/editor/canvas/CanvasClipboard.h"
#include "app/editor/canvas/CanvasHandles.h"
#include "app/editor/canvas/CanvasHost.h"
#include "app/editor/canvas/CanvasPointerFeedback.h"
#include "app/editor/canvas/CanvasSessions.h"
#include "app/editor/canvas/CanvasStyleEditing.h"
#include "app/editor/canvas/PanelSnapping.h"
#include "app/support/Beeper.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "core/analysis/HighlighterAlignment.h"
#include "core/document/CropAndStrips.h"
#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelComposition.h"
#include "core/model/DocumentEditor.h"
#include "core/model/Overloaded.h"
#include "core/shapes/KindBehaviour.h"
#include "core/shapes/PencilGeometry.h"
#include "core/shapes/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr double annotationHitTolerance = 5; // screen points
constexpr double dragStartDistance = 3;      // screen points
constexpr double pencilStep = 1;             // screen points
// Screen points like the three above, since each use divides it by the magnification; at
// magnification 2 a callout dragged less than 4 canvas points counts as a click.
constexpr double calloutMinimum = 8;
// Screen points too: a ruler whose ends lie closer than 2 / magnification canvas points is dropped
// on release.
constexpr double measurementMinimum = 2;
// The pencil's simplification tolerance, also divided by the magnification when the stroke is
// released.
constexpr double pencilSimplification = 0.6;
// Unlike the others, never divided by the magnification, so a lens source is at least 8 canvas
// points wide and high at any zoom.
constexpr double lensMinimumSide = 8; // canvas points
// Added to a callout's tip when the press was a click; with y downwards, -60 puts the box above
// the tip.
constexpr Point calloutBoxOffset{40, -60};

// Kinds whose two points span a box, which Shift makes square.
bool spansBox(AnnotationKind kind)
{
    // Every layout is named, so the return after the switch is reached only by a value outside the
    // enumeration.
    switch (kindBehaviour(kind).points) {
    case PointLayout::box:
    case PointLayout::lens:
        return true;
    case PointLayout::ends:
    case PointLayout::polyline:
    case PointLayout::anchor:
    case PointLayout::callout:
        return false;
    }
    return false;
}

// `point` moved so that both offsets from `start` have the larger magnitude, each keeping
// its sign: a square box, or a 45 degree diagonal.
Point squared(Point start, Point point)
{
    const double dx = point.x - start.x;
    const double dy = point.y - start.y;
    // Example: start (0,0) and point (10,-4) give reach 10 and the result (10,-10), a square box
    // up and to the right.
    const double reach = std::max(std::abs(dx), std::abs(dy));
    return {start.x + std::copysign(reach, dx), start.y + std::copysign(reach, dy)};
}

// A lens's source with each side at least the minimum, grown about its centre.
Rect lensSource(Point a, Point b)
{
    // Both corners go through Rect::corner, so either drag direction gives the same box.
    Rect r = Rect::corner(a, b).standardized();
    const Point c = r.center();
    // Each short side grows about the centre taken before either change: corners (0,0) and (4,20)
    // have centre x 2, so the width becomes 8 from x -2 while the height of 20 stays.
    if (r.size.width < lensMinimumSide)
        r = Rect(c.x - lensMinimumSide / 2, r.origin.y, lensMinimumSide, r.size.height);
    if (r.size.height < lensMinimumSide)
        r = Rect(r.origin.x, c.y - lensMinimumSide / 2, r.size.width, lensMinimumSide);
    return r;
}

} // namespace

// ---- Press --------------------------------------------------------------------------------

void CanvasGestures::beginGesture()
{
    // The continuous change ends before the interaction opens, so the two never share an undo
    // step.
    m_canvas.endContinuousChange();
    // A change that comes first (a key, an undo, an added picture) keeps what the gesture
    // did so far as its own step, as the release would.
    m_editor.beginInteraction([this] { return finishForChange(); });
}

void CanvasGestures::press(Point point, bool shift, int clickCount)
{
    // Only tools that grab objects look for something under the pointer; any other tool starts its
    // own gesture at once.
    if (grabsObjects(toolRow(m_canvas.state().tool).gesture)) {
        // A ruler left from an earlier measurement goes with any press that may grab.
        m_canvas.setMeasurement(std::nullopt);
        // Handles are tried before annotations and annotations before panels, so a handle drawn
        // over a shape wins the press.
        if (grabHandle(point) || grabAnnotation(point, shift, clickCount) || grabPanel(point, shift))
            return;
        // Nothing was grabbed: the panel selection goes, and so does the annotation selection
        // unless Shift extends it, before the tool's own gesture starts (for the hand tool, a band
        // that starts from the selection kept here).
        m_canvas.setSelectedPanel(std::nullopt);
        if (!shift)
            m_canvas.setSelection({});
    }
    startToolGesture(point);
}

bool CanvasGestures::grabHandle(Point point)
{
    const DocumentModel& model = m_editor.model();
    const CanvasState& state = m_canvas.state();
    const double m = m_host.magnification();
    // Panel corners are looked for only with tools that grab panels, and before shape handles.
    if (grabsPanels(toolRow(state.tool).gesture))
        if (std::optional<PanelCornerHit> corner = panelCorner(model, state.selectedPanel, point, m)) {
            // The interaction opens before the drag is set, because every Resizing or ScalingPanel
            // drag step restates its change through updateInteraction.
            beginGesture();
            m_canvas.setDrag(drag::ScalingPanel{corner->id, corner->anchor, std::move(corner->panel)});
            return true;
        }
    std::optional<HandleHit> hit = handle(model, state.selection, point, m);
    if (!hit)
        return false;
    beginGesture();
    const Handle grabbed = hit->handle;
    // The shape as it was at the press and the press point are kept, so each step resizes from
    // them and not from the last step.
    m_canvas.setDrag(drag::Resizing{hit->id, grabbed, std::move(hit->shape), point});
    m_host.setCursor(vorlix::cursor(grabbed, true));
    return true;
}

bool CanvasGestures::grabAnnotation(Point point, bool shift, int clickCount)
{
    const DocumentModel& model = m_editor.model();
    // The hit tolerance is 5 screen points in canvas points: 2.5 at magnification 2.
    const std::optional<QUuid> id = topmostAnnotation(model, point, annotationHitTolerance / m_host.magnification());
    if (!id)
        return false;
    // A double click on a textual annotation opens its text for editing instead of starting a
    // move.
    if (clickCount == 2)
        if (const std::optional<Annotation> a = annotation(model, *id); a && isTextual(a->kind)) {
            m_sessions.beginEditingText(*id);
            return true;
        }
    std::set<QUuid> selection = m_canvas.state().selection;
    // Shift on a selected annotation only takes it out of the selection; it returns true without a
    // drag, so no interaction opens.
    if (shift && selection.contains(*id)) {
        selection.erase(*id);
        m_canvas.setSelection(std::move(selection));
        return true;
    }
    // A plain click on an annotation already selected keeps the whole selection, so the group
    // moves together; on one not selected it selects just that one.
    if (shift)
        selection.insert(*id);
    else if (!selection.contains(*id))
        selection = {*id};
    // Passed as a copy, since the loop below still reads the selection.
    m_canvas.setSelection(selection);
    drag::Moving moving{point, {}};
    // Each selected annotation's points at the press are recorded; one with no canvas shape is
    // left out and so does not move.
    for (const QUuid& selected : selection)
        if (const std::optional<CanvasShape> shape = canvasShape(model, selected))
            moving.originals.emplace(selected, shape->points);
    beginGesture();
    m_canvas.setDrag(std::move(moving));
    m_host.setCursor(Qt::ClosedHandCursor);
    return true;
}

bool CanvasGestures::grabPanel(Point point, bool shift)
{
    // With Shift, a press on a panel is not a grab, so it falls through to the tool's gesture.
    if (!grabsPanels(toolRow(m_canvas.state().tool).gesture) || shift)
        return false;
    const vorlix::Panel* panel = panelAt(m_editor.model(), point);
    if (!panel)
        return false;
    // The panel's origin at the press is kept, so each step places it at that origin plus the
    // pointer's travel.
    const drag::MovingPanel moving{panel->id, point, panel->origin};
    m_canvas.setSelection({});
    m_canvas.setSelectedPanel(moving.id);
    beginGesture();
    m_canvas.setDrag(moving);
    m_host.setCursor(Qt::ClosedHandCursor);
    return true;
}

void CanvasGestures::startToolGesture(Point point)
{
    const ToolRow& row = toolRow(m_canvas.state().tool);
    const DocumentModel& model = m_editor.model();
    switch (row.gesture) {
    case ToolGesture::hand:
        // The band starts at zero size and its base is the selection left by the press, empty
        // unless Shift was held.
        m_canvas.setDrag(drag::Marquee{point, point, m_canvas.state().selection});
        return;
    case ToolGesture::draw:
        // A drawing tool that works on panels beeps on empty canvas and starts nothing.
        if (worksOnPanels(row.tool) && !panelAt(model, point))
            Beeper::beep();
        else
            m_canvas.setDrag(drag::Pending{point, *row.kind});
        return;
    case ToolGesture::place: {
        const AnnotationKind kind = *row.kind;
        // Only a stamp kind takes its text, the current stamp's name, from the settings; other
        // kinds get an empty text.
        const QString text = textHolds(kind) == KindText::stampName ? m_settings.get(setting::currentStamp) : QString();
        // Placing adds its own undo step, so no interaction opens and no drag is set.
        m_canvas.place({kind, {point}, text, m_styles.style(kind)}, u"Aggiungi "_s + displayName(kind));
        return;
    }
    case ToolGesture::type:
        m_sessions.beginNewText(point, *row.kind, std::nullopt);
        return;
    case ToolGesture::callout:
        m_canvas.setDrag(drag::PlacingCallout{point, point});
        return;
    case ToolGesture::crop: // the crop session takes presses; without one there is nothing to crop
        return;
    case ToolGesture::readText:
        // The recognition region starts empty at the press point; the drag steps widen it.
        m_canvas.setTextRegion(Rect(point, Size{}));
        m_canvas.setDrag(drag::SelectingText{point});
        return;
    case ToolGesture::measure:
        m_canvas.setSelection({});
        // The ruler starts with both ends at the press; the Measuring drag holds no data, because
        // the ruler lives in the canvas state.
        m_canvas.setMeasurement(Measurement{point, point});
        m_canvas.setDrag(drag::Measuring{});
        return;
    case ToolGesture::cutStrip:
        // A strip can be cut only from a panel under the press; elsewhere the tool beeps.
        if (const vorlix::Panel* panel = panelAt(model, point))
            m_canvas.setDrag(drag::CuttingStrip{panel->id, point, point});
        else
            Beeper::beep();
        return;
    case ToolGesture::cutOut:
        m_canvas.setDrag(drag::SelectingCutOut{point, point});
        return;
    case ToolGesture::pickColor:
        // The colour under the press is sampled first, so the copy takes the colour just picked;
        // no drag is set, so the release only runs endDrag.
        m_pointerFeedback.pickColor(point);
        m_clipboard.copyHoveredColor();
        return;
    }
}

// ---- Drag: one overload per gesture -----------------------------------------------------

// How a drag event carries each gesture on: true when it moved on (and may autoscroll).
// A gesture that edits restates its whole change from the press at every event; one whose
// own state moves on hands the canvas its next state.
struct CanvasGestures::GestureStep {
    // The gestures whose members the overloads reach; a step lives for one visit only.
    CanvasGestures& gestures;
    Point point;
    Qt::KeyboardModifiers modifiers;

    bool shift() const { return modifiers.testFlag(Qt::ShiftModifier); }
    const DocumentModel& model() const { return gestures.m_editor.model(); }
    DocumentEditor& editor() const { return gestures.m_editor; }
    GesturesCanvas& canvas() const { return gestures.m_canvas; }
    double magnification() const { return gestures.m_host.magnification(); }

    bool operator()(const drag::None&) const { return false; }

    // Nothing exists until the pointer travels far enough; then the shape is begun.
    bool operator()(const drag::Pending& pending) const
    {
        // At magnification 1.5 the threshold is 3 / 1.5 = 2 canvas points; below it the event is
        // ignored and false returned.
        if (pending.start.distance(point) < dragStartDistance / magnification())
            return false;
        const Point start = pending.start;
        const AnnotationKind kind = pending.kind;
        // The interaction opens only now, so a press that never moved leaves no step to end.
        gestures.beginGesture();
        const QUuid id = QUuid::createUuid();
        if (kindBehaviour(kind).points == PointLayout::polyline)
            canvas().setDrag(drag::Sketching{id, kind, {start}});
        else
            canvas().setDrag(drag::Creating{id, kind, start});
        // The drag is visited again with the new gesture, so this same event already draws the
        // first form of the shape.
        return gestures.drag(point, modifiers);
    }

    bool operator()(const drag::Creating& creating) const
    {
        const AnnotationKind kind = creating.kind;
        const Point start = creating.start;
        Style shapeStyle = gestures.m_styles.style(kind);
        // Without Shift the end is the pointer; with it, box and lens kinds become square and
        // other kinds snap their angle about the start.
        const Point end = !shift() ? point : spansBox(kind) ? squared(start, point) : point.snappedAngle(start);
        std::vector<Point> points{start, end};
        // A lens's points become its source rectangle, grown to the minimum side, and the
        // magnified rectangle that LensGeometry derives from it and the style's filter intensity.
        if (kindBehaviour(kind).points == PointLayout::lens) {
            const Rect source = lensSource(start, end);
            points =
                LensGeometry::points(source, LensGeometry::defaultMagnifiedRect(source, shapeStyle.filterIntensity));
        }
        // A text-marking kind is made fainter over a dark background (0.25) and stronger over a
        // light one (0.7); when darkness can't be told, the style's opacity stays.
        if (marksText(kind))
            if (const std::optional<bool> dark =
                    isDarkBackground(model(), points, shapeStyle.lineWidth, gestures.m_images))
                shapeStyle.opacity = *dark ? 0.25 : 0.7;
        const CanvasShape shape{kind, std::move(points), {}, std::move(shapeStyle)};
        const QUuid id = creating.id;
        // The shape goes in under the id chosen at the threshold each time, from the press's start
        // to this event's end.
        editor().updateInteraction([&](DocumentModel& doc) { insert(doc, shape, id); });
        return true;
    }

    bool operator()(const drag::Sketching& sketching) const
    {
        // The empty check guards back(); points closer than one screen point to the last one are
        // skipped, 0.5 canvas points at magnification 2.
        if (sketching.points.empty() || sketching.points.back().distance(point) < pencilStep / magnification())
            return false;
        drag::Sketching next = sketching;
        next.points.push_back(point);
        const CanvasShape shape{next.kind, next.points, {}, gestures.m_styles.style(next.kind)};
        const QUuid id = next.id;
        canvas().setDrag(std::move(next));
        // The stroke with all its points so far is inserted again under the same id.
        editor().updateInteraction([&](DocumentModel& doc) { insert(doc, shape, id); });
        return true;
    }

    // Shift keeps the move horizontal or vertical, whichever it mostly is.
    bool operator()(const drag::Moving& moving) const
    {
        // The offset is always taken from the press and applied to the recorded originals, so the
        // steps never add up rounding.
        Point offset = point - moving.start;
        if (shift()) {
            // Offset (10,3) keeps (10,0); with equal magnitudes such as (5,5), x is the one
            // zeroed.
            if (std::abs(offset.y) < std::abs(offset.x))
                offset.y = 0;
            else
                offset.x = 0;
        }
        editor().updateInteraction([&](DocumentModel& doc) {
            for (const auto& [id, points] : moving.originals) {
                std::vector<Point> moved = points;
                for (Point& p : moved)
                    p = p + offset;
                setCanvasPoints(doc, id, moved);
            }
        });
        return true;
    }

    bool operator()(const drag::Resizing& resizing) const
    {
        Point target = point;
        // Moving a lens's magnified part aims its centre at where it was plus the pointer's
        // travel: centre (100,100), press (110,100), pointer (120,100) give a target of (110,100),
        // so the grab point within it does not jump to the centre.
        if (resizing.handle.kind == HandleKind::moveMagnified)
            if (const std::optional<LensGeometry> lens = resizing.original.lens())
                target = lens->magnifiedCenter() + (point - resizing.start);
        const std::vector<Point> points = resizing.original.resized(resizing.handle, target, shift());
        const QUuid id = resizing.id;
        editor().updateInteraction([&](DocumentModel& doc) { setCanvasPoints(doc, id, points); });
        return true;
    }

    // What the band meets joins the selection it started from.
    bool operator()(const drag::Marquee& marquee) const
    {
        // The selection is rebuilt from the base at each event, so a band that shrinks lets go of
        // shapes it no longer meets.
        const Rect band = Rect::corner(marquee.start, point);
        std::set<QUuid> selection = marquee.base;
        for (const QUuid& id : annotationIDsInDrawOrder(model()))
            if (const std::optional<CanvasShape> shape = canvasShape(model(), id);
                shape && shape->bounds().intersects(band))
                selection.insert(id);
        canvas().setDrag(drag::Marquee{marquee.start, point, marquee.base});
        canvas().setSelection(std::move(selection));
        return true;
    }

    bool operator()(const drag::SelectingText& text) const
    {
        // Only the region moves on; the SelectingText drag keeps just the start.
        canvas().setTextRegion(Rect::corner(text.start, point).standardized());
        return true;
    }

    bool operator()(const drag::SelectingCutOut& cutOut) const
    {
        canvas().setDrag(drag::SelectingCutOut{cutOut.start, point});
        return true;
    }

    // The panel snaps to its neighbours' edges unless Control is held.
    bool operator()(const drag::MovingPanel& moving) const
    {
        const QUuid id = moving.id;
        // Example: origin (50,50), press (60,60), pointer (70,65) propose (60,55), which the
        // snapping may move to a neighbour's edge.
        const Point proposed = moving.origin + (point - moving.start);
        SnappedOrigin snapped =
            snappedPanelOrigin(model(), id, proposed, modifiers.testFlag(Qt::ControlModifier), magnification());
        // The guides of the snap are the canvas's to draw; the release clears them.
        canvas().setGuides(std::move(snapped.guides));
        editor().updateInteraction([&](DocumentModel& doc) { movePanel(doc, id, snapped.origin); });
        return true;
    }

    bool operator()(const drag::ScalingPanel& scaling) const
    {
        // Scaling always starts from the panel as it was at the press, anchored at the corner
        // grabbed.
        editor().updateInteraction(
            [&](DocumentModel& doc) { scalePanelByCorner(doc, scaling.id, scaling.anchor, scaling.original, point); });
        return true;
    }

    bool operator()(const drag::PlacingCallout& callout) const
    {
        canvas().setDrag(drag::PlacingCallout{callout.tip, point});
        return true;
    }

    bool operator()(const drag::CuttingStrip& strip) const
    {
        canvas().setDrag(drag::CuttingStrip{strip.panelID, strip.start, point});
        return true;
    }

    // Shift makes the measurement a square.
    bool operator()(const drag::Measuring&) const
    {
        // When the ruler was cleared meanwhile nothing moves, yet the step still counts as moving
        // on.
        if (const std::optional<Measurement>& measurement = canvas().state().measurement) {
            const Point start = measurement->start;
            canvas().setMeasurement(Measurement{start, shift() ? squared(start, point) : point});
        }
        return true;
    }
};

bool CanvasGestures::drag(Point point, Qt::KeyboardModifiers modifiers)
{
    // The step for whatever gesture the canvas holds now; with none, nothing happens and false
    // comes back.
    return std::visit(GestureStep{*this, point, modifiers}, m_canvas.state().drag);
}

// ---- Release: one overload per gesture --------------------------------------------------

// What a release commits for each gesture, which is still the canvas's drag meanwhile, and
// the step its interaction becomes.
struct CanvasGestures::GestureEnd {
    CanvasGestures& gestures;

    DocumentEditor& editor() const { return gestures.m_editor; }
    GesturesCanvas& canvas() const { return gestures.m_canvas; }
    CanvasSessions& sessions() const { return gestures.m_sessions; }
    double magnification() const { return gestures.m_host.magnification(); }

    Ending operator()(const drag::None&) const { return {}; }
    // A press that never travelled far enough draws nothing.
    Ending operator()(const drag::Pending&) const { return {}; }

    Ending operator()(const drag::Creating& creating) const
    {
        // A text-marking shape is aligned to the text under it inside the same interaction, so
        // drawing and aligning are one undo step.
        if (marksText(creating.kind))
            gestures.alignHighlighterToText(creating.id);
        // Selected only when the shape is in the document.
        if (annotation(editor().model(), creating.id))
            canvas().setSelection({creating.id});
        return {.step = u"Disegna "_s + displayName(creating.kind)};
    }

    Ending operator()(const drag::Sketching& sketching) const
    {
        // The simplification tolerance is 0.6 screen points, 0.3 canvas points at magnification 2;
        // the simplified stroke replaces the raw one within the same interaction.
        const CanvasShape shape{sketching.kind,
                                PencilGeometry::simplify(sketching.points, pencilSimplification / magnification()),
                                {},
                                gestures.m_styles.style(sketching.kind)};
        editor().updateInteraction([&](DocumentModel& doc) { insert(doc, shape, sketching.id); });
        if (annotation(editor().model(), sketching.id))
            canvas().setSelection({sketching.id});
        return {.step = u"Disegna "_s + displayName(sketching.kind)};
    }

    Ending operator()(const drag::Moving& moving) const
    {
        std::set<QUuid> ids;
        for (const auto& entry : moving.originals)
            ids.insert(entry.first);
        return {.step = u"Sposta "_s + vorlix::objectName(editor().model(), ids)};
    }

    Ending operator()(const drag::Resizing& resizing) const
    {
        // The undo step's verb follows the handle: a bend handle curves, a lens's magnified part
        // moves, every other handle resizes.
        const QString verb = resizing.handle.kind == HandleKind::bend            ? u"Curva"_s
                             : resizing.handle.kind == HandleKind::moveMagnified ? u"Sposta"_s
                                                                                 : u"Ridimensiona"_s;
        return {.step = verb + u' ' + vorlix::objectName(editor().model(), {resizing.id})};
    }

    // The band goes with the gesture, which ends below.
    Ending operator()(const drag::Marquee&) const { return {}; }

    Ending operator()(const drag::SelectingText&) const
    {
        // The drag goes before recognition starts, so the region is all that remains of the
        // gesture.
        canvas().setDrag(drag::None{});
        sessions().recognizeText();
        return {};
    }

    Ending operator()(const drag::SelectingCutOut& cutOut) const
    {
        canvas().setDrag(drag::None{});
        // The band becomes the cut's region, with its corners in either order.
        sessions().beginCutOut(Rect::corner(cutOut.start, cutOut.current).standardized());
        return {};
    }

    Ending operator()(const drag::MovingPanel&) const
    {
        // Guides go with the release; the snapped position is already in the interaction.
        canvas().setGuides({});
        return {.step = u"Sposta pannello"_s};
    }

    Ending operator()(const drag::ScalingPanel&) const { return {.step = u"Ridimensiona pannello"_s}; }

    // A click without a drag puts the box up and to the right of the tip.
    Ending operator()(const drag::PlacingCallout& callout) const
    {
        // At magnification 2 a travel under 4 canvas points counts as a click.
        const Point box = callout.current.distance(callout.tip) < calloutMinimum / magnification()
                              ? callout.tip + calloutBoxOffset
                              : callout.current;
        canvas().setDrag(drag::None{});
        sessions().beginNewText(box, AnnotationKind::callout, callout.tip);
        // The text session has the pointer now, so endDrag does not run.
        return {.keepsPointer = false};
    }

    Ending operator()(const drag::CuttingStrip& strip) const
    {
        canvas().setDrag(drag::None{});
        // The strip opened no interaction, so it makes its own undo step with perform, after any
        // continuous change has ended.
        canvas().endContinuousChange();
        editor().perform(u"Taglia una striscia"_s,
                         [&](DocumentModel& doc) { removeStrip(doc, strip.panelID, strip.start, strip.current); });
        gestures.m_host.redrawAll();
        return {.keepsPointer = false};
    }

    // A measurement too short to read is dropped.
    Ending operator()(const drag::Measuring&) const
    {
        const std::optional<Measurement>& measurement = canvas().state().measurement;
        // A ruler below 2 screen points is dropped; a longer one stays after the release.
        if (measurement && measurement->start.distance(measurement->end) < measurementMinimum / magnification())
            canvas().setMeasurement(std::nullopt);
        return {};
    }
};

CanvasGestures::Ending CanvasGestures::commitGesture()
{
    // Copied, because several overloads set the drag to None while they still read the gesture
    // they were handed.
    const Drag gesture = m_canvas.state().drag;
    return std::visit(GestureEnd{*this}, gesture);
}

void CanvasGestures::endDrag()
{
    m_canvas.setDrag(drag::None{});
    // The frame is refitted before the cursor is reset, so the host picks the cursor for what the
    // canvas shows once the gesture is gone.
    m_host.refitFrame();
    // What a click would do now where the pointer rests, without waiting for it to move.
    m_host.setCursor(std::nullopt);
    m_host.refreshCursor();
}

void CanvasGestures::release()
{
    const Ending ending = commitGesture();
    // Gestures with no step (a band, a ruler, a text region) opened no interaction, so there is
    // none to end.
    if (ending.step)
        m_editor.endInteraction(*ending.step);
    if (ending.keepsPointer)
        endDrag();
}

QString CanvasGestures::finishForChange()
{
    // The release's commit, except that the editor, not this method, ends the interaction with the
    // string returned; empty when the gesture holds no step.
    const Ending ending = commitGesture();
    if (ending.keepsPointer)
        endDrag();
    return ending.step.value_or(QString());
}

// ---- Cancel ------------------------------------------------------------------------------

bool CanvasGestures::cancel()
{
    // An interaction may still be open while no drag is set, so either counts as running.
    const bool running = m_canvas.state().hasDrag() || m_editor.isInteracting();
    if (!running)
        return false;
    // The marks a gesture leaves go with it.
    std::visit(Overloaded{
                   [this](const drag::SelectingText&) { m_canvas.setTextRegion(std::nullopt); },
                   [this](const drag::Measuring&) { m_canvas.setMeasurement(std::nullopt); },
                   [](const OneOf<drag::None, drag::Pending, drag::Creating, drag::Sketching, drag::Moving,
                                  drag::Resizing, drag::Marquee, drag::SelectingCutOut, drag::MovingPanel,
                                  drag::ScalingPanel, drag::PlacingCallout, drag::CuttingStrip> auto&) {},
               },
               m_canvas.state().drag);
    m_canvas.setDrag(drag::None{});
    m_canvas.setGuides({});
    // The continuous change is dropped and the interaction cancelled, which takes back whatever
    // the gesture had restated so far.
    m_canvas.dropContinuousChange();
    m_editor.cancelInteraction();
    m_host.refitFrame();
    m_host.setCursor(std::nullopt);
    m_host.refreshCursor();
    return true;
}

// ---- Highlighter ----------------------------------------------------------------------------

void CanvasGestures::alignHighlighterToText(const QUuid& id)
{
    // Aligned on a copy of the model, which then replaces the interaction's document, so the
    // alignment joins the drawing's undo step.
    DocumentModel aligned = m_editor.model();
    vorlix::alignHighlighterToText(aligned, id, m_images);
    m_editor.updateInteraction([&](DocumentModel& doc) { doc = std::move(aligned); });
}

} // namespace vorlix
