/*
 * Holds one row of behaviour per annotation kind in kindRows, at the kind's index, and
 * kindBehaviour looks the row up by that index. Each row names its point layout, bounds, hit test,
 * handle list and resize function, plus its style controls. The free functions above the table are
 * shared between rows. Static assertions check at compile time that the rows follow the
 * enumeration, that each has all four functions, and that the measure control agrees with the
 * kind's text facts.
 */
#include "core/shapes/KindBehaviour.h"

#include "core/model/EnumerationTable.h"
#include "core/shapes/CursorGeometry.h"
#include "core/shapes/CurvePath.h"
#include "core/shapes/ShapeGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace vorlix {

namespace {

// A negative inset grows the rectangle outward by g on every side.
Rect grown(const Rect& r, double g) { return r.insetBy(-g, -g); }

Rect squareAround(Point c, double half) { return Rect(c.x - half, c.y - half, 2 * half, 2 * half); }

// A third point exists only when the shape has been bent.
std::optional<Point> bendOf(const std::vector<Point>& points)
{
    if (points.size() >= 3)
        return points[2];
    return std::nullopt;
}

// The two-point form of a box, top-left then bottom-right, which box-layout kinds store as their
// points.
std::vector<Point> corners(const Rect& r) { return {{r.minX(), r.minY()}, {r.maxX(), r.maxY()}}; }

// ---- Shared by several kinds ------------------------------------------------------------

Rect strokedBoxBounds(const CanvasShape& s) { return grown(s.rect(), s.style.lineWidth / 2); }

// The plain rectangle, with no allowance for a stroke.
Rect boxBounds(const CanvasShape& s) { return s.rect(); }

Rect strokeBounds(const CanvasShape& s)
{
    // No points gives a null rectangle; otherwise the bounding box of all the points grows by half
    // the line width.
    return s.points.empty() ? Rect::null() : grown(Rect::boundingBox(s.points), s.style.lineWidth / 2);
}

Rect textBounds(const CanvasShape& s) { return s.textFrame(); }

// The whole rectangle, grown by the tolerance, counts as a hit.
bool hitsBox(const CanvasShape& s, Point p, double t) { return grown(s.rect(), t).contains(p); }

bool hitsText(const CanvasShape& s, Point p, double t) { return grown(s.textFrame(), t).contains(p); }

std::vector<HandlePosition> noHandles(const CanvasShape&) { return {}; }

std::vector<HandlePosition> boxHandles(const CanvasShape& s) { return CanvasShape::rectHandles(s.rect()); }

std::vector<HandlePosition> endsAndBend(const CanvasShape& s)
{
    // With fewer than two points there are no handles. The bend handle is listed even for a
    // straight line, at the midpoint bendPoint gives.
    if (s.points.size() < 2)
        return {};
    return {{Handle::endpoint(0), s.points[0]},
            {Handle::endpoint(1), s.points[1]},
            {Handle::plain(HandleKind::bend), s.bendPoint()}};
}

std::vector<HandlePosition> ends(const CanvasShape& s)
{
    if (s.points.size() < 2)
        return {};
    return {{Handle::endpoint(0), s.points[0]}, {Handle::endpoint(1), s.points[1]}};
}

// An end, the bend or a corner of the rectangle dragged.
std::vector<Point> resizedPoints(const CanvasShape& s, const Handle& handle, Point to, bool constrained)
{
    const std::vector<Point>& points = s.points;
    switch (handle.kind) {
    // A constrained drag snaps the angle around the end that stays put.
    case HandleKind::endpoint: {
        // An index other than 0 or 1 leaves the points unchanged.
        if (points.size() < 2 || (handle.index != 0 && handle.index != 1))
            return points;
        const auto i = static_cast<std::size_t>(handle.index);
        const Point anchor = points[1 - i];
        const Point target = constrained ? to.snappedAngle(anchor) : to;
        std::vector<Point> out = points;
        out[i] = target;
        if (out.size() >= 3)
            out[2] = points[2].mapped(anchor, points[i], anchor, target);
        return out;
    }
    // Lens handles are handled by lensResized; here they change nothing.
    case HandleKind::magnified:
    case HandleKind::moveMagnified:
        return points;
    case HandleKind::bend:
        if (points.size() < 2)
            return points;
        // Dropping the bend within 3 points of the straight segment removes the third point and
        // straightens the line.
        if (to.distanceToSegment(points[0], points[1]) < 3)
            return {points[0], points[1]};
        return {points[0], points[1], to};
    case HandleKind::topLeft:
    case HandleKind::top:
    case HandleKind::topRight:
    case HandleKind::right:
    case HandleKind::bottomRight:
    case HandleKind::bottom:
    case HandleKind::bottomLeft:
    case HandleKind::left:
        // Returns only two corners, so any further points are dropped.
        return corners(CanvasShape::resizedRect(s.rect(), handle, to, constrained));
    }
    // Reached only for a value outside the enumeration.
    return points;
}

// ---- Arrow and line ---------------------------------------------------------------------

Rect arrowBounds(const CanvasShape& s)
{
    return s.points.size() < 2 ? Rect::null() : ArrowGeometry(s.points, s.style).bounds();
}

bool hitsArrow(const CanvasShape& s, Point p, double t)
{
    if (s.points.size() < 2)
        return false;
    const ArrowGeometry g(s.points, s.style);
    // A hit lies near the shaft's path (widened by half the shaft end width, at least 3) or within
    // the head's half width of the tip.
    return g.path.isNear(p, t + std::max(g.shaftEndWidth / 2, 3.0)) || p.distance(s.points[1]) <= t + g.headHalfWidth;
}

Rect lineBounds(const CanvasShape& s)
{
    if (s.points.size() < 2)
        return Rect::null();
    const CurvePath path(s.points[0], s.points[1], bendOf(s.points));
    // The curve's bounds grow by the line's reach, then gain the measure's extent when the line
    // shows one.
    Rect r = grown(path.bounds(), LineGeometry::reach(s.style));
    if (const auto measure = MeasureGeometry::make(s))
        r = r.united(measure->bounds());
    return r;
}

bool hitsLine(const CanvasShape& s, Point p, double t)
{
    if (s.points.size() < 2)
        return false;
    const CurvePath path(s.points[0], s.points[1], bendOf(s.points));
    if (path.isNear(p, t + LineGeometry::reach(s.style)))
        return true;
    const auto measure = MeasureGeometry::make(s);
    // Clicking the measure label also selects the line.
    return measure && grown(measure->labelRect, t).contains(p);
}

// ---- Rectangle and ellipse --------------------------------------------------------------

bool hitsRectangle(const CanvasShape& s, Point p, double t)
{
    // A filled rectangle is hit anywhere inside. An unfilled one is hit only within a band of
    // half-width w around its edge.
    if (s.style.fill != FillMode::none)
        return grown(s.rect(), t).contains(p);
    const double w = t + s.style.lineWidth / 2;
    const Rect inner = s.rect().insetBy(w, w);
    // When the band swallows the whole rectangle, every point counts. For example, a 10×10 box
    // with lineWidth 2 and t 4 gives w = 5, so the inner rectangle is empty.
    const bool innerEmpty = inner.isNull() || inner.width() <= 0 || inner.height() <= 0;
    return grown(s.rect(), w).contains(p) && (innerEmpty || !inner.contains(p));
}

bool hitsEllipse(const CanvasShape& s, Point p, double t)
{
    const Rect r = s.rect();
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    const double a = r.width() / 2;
    const double b = r.height() / 2;
    // The normalised radius is 1 on the ellipse itself. Scaling the difference by the shorter
    // semi-axis turns it into an approximate distance: with a 50, b 20 and dist 1.1, the result is
    // 0.1 × 20 = 2.
    const double dist = std::hypot((p.x - r.midX()) / a, (p.y - r.midY()) / b);
    if (s.style.fill != FillMode::none && dist <= 1)
        return true;
    return std::abs(dist - 1) * std::min(a, b) <= t + s.style.lineWidth / 2;
}

// ---- Callout ----------------------------------------------------------------------------

Rect calloutBounds(const CanvasShape& s)
{
    if (s.points.size() < 2)
        return s.textFrame();
    // The frame and the tail tip together, grown by the line width.
    return grown(s.textFrame().united(Rect(s.points[1], Size{})), s.style.lineWidth);
}

bool hitsCallout(const CanvasShape& s, Point p, double t)
{
    const Rect frame = s.textFrame();
    if (grown(frame, t).contains(p))
        return true;
    if (s.points.size() < 2)
        return false;
    // The tail counts as a segment from the frame's centre to the tip, with 6 points added to the
    // tolerance.
    return p.distanceToSegment(frame.center(), s.points[1]) <= t + 6;
}

std::vector<HandlePosition> calloutHandles(const CanvasShape& s)
{
    if (s.points.size() < 2)
        return {};
    auto out = CanvasShape::rectHandles(s.textFrame());
    out.push_back({Handle::endpoint(1), s.points[1]});
    return out;
}

// The tail's tip follows its handle; the box keeps its minimum width from the edge that
// stays.
std::vector<Point> calloutResized(const CanvasShape& s, const Handle& handle, Point to, bool constrained)
{
    if (s.points.size() < 2)
        return resizedPoints(s, handle, to, constrained);
    if (handle.kind == HandleKind::endpoint) {
        // The tail handle moves only the tip, whatever its index.
        std::vector<Point> out = s.points;
        out[1] = to;
        return out;
    }
    const Rect f = CanvasShape::resizedRect(s.textFrame(), handle, to, constrained);
    const double w = std::max(f.width(), CanvasShape::minimumCalloutWidth);
    const bool leftEdge =
        handle.kind == HandleKind::left || handle.kind == HandleKind::topLeft || handle.kind == HandleKind::bottomLeft;
    // A left-side drag keeps the right edge fixed. For example, a frame whose right edge is at 100
    // dragged to a width of 25 gives w = 40 and x = min(60, 75) = 60. Other handles keep the left
    // edge and extend to the right.
    const double x = leftEdge ? std::min(f.maxX() - w, f.minX()) : f.minX();
    // The new points are the frame's top-left, the unchanged tail tip and the frame's
    // bottom-right.
    return {{x, f.minY()}, s.points[1], {x + w, f.maxY()}};
}

// ---- Highlighter and pencil -------------------------------------------------------------

bool hitsHighlighter(const CanvasShape& s, Point p, double t)
{
    // Only the first two points form the stroke.
    return s.points.size() >= 2 && p.distanceToSegment(s.points[0], s.points[1]) <= t + s.style.lineWidth / 2;
}

bool hitsPencil(const CanvasShape& s, Point p, double t)
{
    if (s.points.empty())
        return false;
    const double w = t + s.style.lineWidth / 2;
    // A single point is a dot, hit within its radius.
    if (s.points.size() == 1)
        return p.distance(s.points[0]) <= w;
    // Each consecutive pair of points is tested as one segment.
    for (std::size_t i = 1; i < s.points.size(); ++i)
        if (p.distanceToSegment(s.points[i - 1], s.points[i]) <= w)
            return true;
    return false;
}

// ---- Number, stamp and cursor -----------------------------------------------------------

Rect numberBounds(const CanvasShape& s)
{
    // A square with a side of twice numberRadius around the anchor.
    return s.points.empty() ? Rect::null() : squareAround(s.points[0], s.numberRadius());
}

bool hitsNumber(const CanvasShape& s, Point p, double t)
{
    return !s.points.empty() && p.distance(s.points[0]) <= t + s.numberRadius();
}

Rect stampBounds(const CanvasShape& s)
{
    return s.points.empty() ? Rect::null() : squareAround(s.points[0], s.stampRadius());
}

bool hitsStamp(const CanvasShape& s, Point p, double t)
{
    // Tested as a square, not a circle, matching stampBounds.
    return !s.points.empty() && std::abs(p.x - s.points[0].x) <= t + s.stampRadius() &&
           std::abs(p.y - s.points[0].y) <= t + s.stampRadius();
}

Rect cursorBounds(const CanvasShape& s)
{
    return s.points.empty() ? Rect::null() : CursorGeometry::bounds(s.style, s.points[0]);
}

// Uses the full bounds, including any outline padding, rather than cursorBounds alone.
bool hitsCursor(const CanvasShape& s, Point p, double t) { return grown(s.bounds(), t).contains(p); }

// ---- Spotlight and lens -----------------------------------------------------------------

// Only the frame: the inside shows what lies under it, to be grabbed.
bool hitsSpotlight(const CanvasShape& s, Point p, double t)
{
    // A band of t + 6 on each side of the edge.
    const double w = t + 6;
    const Rect inner = s.rect().insetBy(w, w);
    if (!grown(s.rect(), w).contains(p))
        return false;
    // A spotlight too small for an inner rectangle is hit anywhere in its grown area.
    return inner.isEmpty() || !inner.contains(p);
}

Rect lensBounds(const CanvasShape& s)
{
    // A lens needs three points; with fewer its bounds are null.
    return s.points.size() < 3 ? Rect::null() : LensGeometry(s.points, s.style).bounds();
}

bool hitsLens(const CanvasShape& s, Point p, double t)
{
    const auto g = s.lens();
    if (!g)
        return false;
    // Both the source and the magnified view are tested as ellipses inscribed in their grown
    // rectangles.
    return grown(g->sourceRect, t).containsInEllipse(p) || grown(g->magnifiedRect, t).containsInEllipse(p);
}

std::vector<HandlePosition> lensHandles(const CanvasShape& s)
{
    const auto g = s.lens();
    if (!g)
        return {};
    // The view's handles are wrapped by Handle::magnified with the inner kind, so lensResized can
    // tell them from the source's handles.
    auto out = CanvasShape::rectHandles(g->sourceRect);
    for (auto [handle, position] : CanvasShape::rectHandles(g->magnifiedRect))
        out.push_back({Handle::magnified(handle.kind), position});
    return out;
}

// The source's handles resize the source, the view's the view, and the view moves whole.
std::vector<Point> lensResized(const CanvasShape& s, const Handle& handle, Point to, bool constrained)
{
    const auto g = s.lens();
    if (!g)
        return resizedPoints(s, handle, to, constrained);
    if (handle.kind == HandleKind::magnified) {
        // The wrapped kind is unwrapped so that resizedRect treats it as a plain rectangle handle.
        const Rect m = CanvasShape::resizedRect(g->magnifiedRect, Handle::plain(handle.inner), to, constrained);
        return LensGeometry::points(g->sourceRect, m);
    }
    if (handle.kind == HandleKind::moveMagnified) {
        const Rect& m = g->magnifiedRect;
        // The view's centre jumps to the drag point while its size is kept.
        return LensGeometry::points(g->sourceRect, m.offsetBy(to.x - m.midX(), to.y - m.midY()));
    }
    // Any other handle resizes the source; the view stays where it is.
    return LensGeometry::points(CanvasShape::resizedRect(g->sourceRect, handle, to, constrained), g->magnifiedRect);
}

// ---- The rows ---------------------------------------------------------------------------

// In declaration order, so a kind's row is at its own index.
constexpr std::array kindRows = [] {
    using enum AnnotationKind;
    using L = PointLayout;
    using G = StyleGroup;
    using P = StylePanel;
    // Only spotlight and lens set changesBeyondBounds.
    return std::to_array<KindBehaviour>({
        {.kind = arrow,
         .points = L::ends,
         .shapeBounds = arrowBounds,
         .hitTest = hitsArrow,
         .handles = endsAndBend,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = std::nullopt,
         .styleGroups = {G::lineWidth, G::arrowHeads, G::strokePattern, G::outlineAndChalk}},
        {.kind = line,
         .points = L::ends,
         .shapeBounds = lineBounds,
         .hitTest = hitsLine,
         .handles = endsAndBend,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = std::nullopt,
         .styleGroups = {G::lineWidth, G::strokePattern, G::lineEnds, G::outlineAndChalk, G::measure}},
        {.kind = rectangle,
         .points = L::box,
         .shapeBounds = strokedBoxBounds,
         .hitTest = hitsRectangle,
         .handles = boxHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = std::nullopt,
         .styleGroups = {G::lineWidth, G::strokePattern, G::outlineAndChalk, G::fill}},
        {.kind = ellipse,
         .points = L::box,
         .shapeBounds = strokedBoxBounds,
         .hitTest = hitsEllipse,
         .handles = boxHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = std::nullopt,
         .styleGroups = {G::lineWidth, G::strokePattern, G::outlineAndChalk, G::fill}},
        {.kind = text,
         .points = L::anchor,
         .shapeBounds = textBounds,
         .hitTest = hitsText,
         .handles = noHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = P::text,
         .styleGroups = {}},
        {.kind = callout,
         .points = L::callout,
         .shapeBounds = calloutBounds,
         .hitTest = hitsCallout,
         .handles = calloutHandles,
         .resized = calloutResized,
         .changesBeyondBounds = false,
         .stylePanel = P::callout,
         .styleGroups = {}},
        {.kind = highlighter,
         .points = L::ends,
         .shapeBounds = strokeBounds,
         .hitTest = hitsHighlighter,
         .handles = ends,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = P::highlighter,
         .styleGroups = {G::lineWidth}},
        {.kind = pencil,
         .points = L::polyline,
         .shapeBounds = strokeBounds,
         .hitTest = hitsPencil,
         .handles = noHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = std::nullopt,
         .styleGroups = {G::lineWidth, G::strokePattern, G::outlineAndChalk}},
        {.kind = number,
         .points = L::anchor,
         .shapeBounds = numberBounds,
         .hitTest = hitsNumber,
         .handles = noHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = P::number,
         .styleGroups = {}},
        {.kind = stamp,
         .points = L::anchor,
         .shapeBounds = stampBounds,
         .hitTest = hitsStamp,
         .handles = noHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = P::stamp,
         .styleGroups = {}},
        {.kind = cursor,
         .points = L::anchor,
         .shapeBounds = cursorBounds,
         .hitTest = hitsCursor,
         .handles = noHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = P::cursor,
         .styleGroups = {}},
        {.kind = pixelate,
         .points = L::box,
         .shapeBounds = boxBounds,
         .hitTest = hitsBox,
         .handles = boxHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = P::pixelate,
         .styleGroups = {}},
        {.kind = blur,
         .points = L::box,
         .shapeBounds = boxBounds,
         .hitTest = hitsBox,
         .handles = boxHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = false,
         .stylePanel = P::blur,
         .styleGroups = {}},
        {.kind = spotlight,
         .points = L::box,
         .shapeBounds = boxBounds,
         .hitTest = hitsSpotlight,
         .handles = boxHandles,
         .resized = resizedPoints,
         .changesBeyondBounds = true,
         .stylePanel = P::spotlight,
         .styleGroups = {}},
        {.kind = lens,
         .points = L::lens,
         .shapeBounds = lensBounds,
         .hitTest = hitsLens,
         .handles = lensHandles,
         .resized = lensResized,
         .changesBeyondBounds = true,
         .stylePanel = P::lens,
         .styleGroups = {}},
    });
}();

// A row out of place would make kindBehaviour return another kind's behaviour.
static_assert(everyEnumeratorHasItsRow<kindRows, &KindBehaviour::kind>(),
              "one row of behaviour per kind, in the enumeration's order");

constexpr std::optional<AnnotationKind> kindWithoutAFunction()
{
    // A missing function would otherwise be a null call when CanvasShape forwards to the row.
    for (const KindBehaviour& row : kindRows)
        if (!row.shapeBounds || !row.hitTest || !row.handles || !row.resized)
            return row.kind;
    return std::nullopt;
}
static_assert(noRowAtFault<kindWithoutAFunction>(), "every kind has its bounds, hit test, handles and resizing");

// The first kind whose controls offer its length measure otherwise than its facts say it
// shows one (annotationKinds::rows, `textHolds`).
constexpr std::optional<AnnotationKind> kindMeasuredOtherwiseThanItsFacts()
{
    // This compares whether the row offers StyleGroup::measure with whether the kind's facts say
    // its text is a length measure.
    for (const KindBehaviour& row : kindRows)
        if (row.styleGroups.contains(StyleGroup::measure) !=
            (annotationKinds::rows[std::size_t(row.kind)].textHolds == KindText::lengthMeasure))
            return row.kind;
    return std::nullopt;
}
static_assert(noRowAtFault<kindMeasuredOtherwiseThanItsFacts>(),
              "a kind offers the measure control exactly when its text is its length measure");

} // namespace

// The index is valid only because the first static assertion holds.
const KindBehaviour& kindBehaviour(AnnotationKind kind) { return kindRows[static_cast<std::size_t>(kind)]; }

} // namespace vorlix
