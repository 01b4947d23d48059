/*
 * Derives the geometry of one canvas shape. Its rectangle, bend point and text frame come straight
 * from its points, with fallbacks when there are too few. Bounds, hit test, handles and resizing
 * are forwarded to the kind's row from kindBehaviour, and `bounds` adds outline padding on top of
 * the row's shapeBounds. `resizedRect` is the shared rectangle-drag rule, including
 * aspect-preserving drags, that the rows use for box handles.
 */
#include "core/shapes/CanvasShape.h"

#include "core/shapes/KindBehaviour.h"
#include "core/shapes/ShapeGeometry.h"
#include "core/shapes/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace vorlix {

Rect CanvasShape::rect() const
{
    // No points gives a zero rectangle at the origin; one point gives a zero-size rectangle at
    // that point.
    if (points.empty())
        return Rect(0, 0, 0, 0);
    if (points.size() == 1)
        return Rect(points[0], Size{});
    return Rect::corner(points[0], points[1]);
}

Point CanvasShape::bendPoint() const
{
    if (points.size() >= 3)
        return points[2];
    // With no third point the bend sits halfway between the ends; for example, (0,0) and (10,4)
    // give (5,2).
    if (points.size() == 2)
        return (points[0] + points[1]) * 0.5;
    if (points.size() == 1)
        return points[0];
    return {};
}

Rect CanvasShape::textFrame() const
{
    if (points.empty())
        return Rect(Point{}, TextLayout::size(text, style, std::nullopt));
    // The width is at least minimumCalloutWidth, and the height is at least the text's height when
    // wrapped to that width. For example, points[0] (0,0) and points[2] (20,10) give a width of
    // 40.
    if (hasCalloutFrame()) {
        const double w = std::max(points[2].x - points[0].x, minimumCalloutWidth);
        const Size measured = TextLayout::size(text, style, w);
        return Rect(points[0].x, points[0].y, w, std::max(points[2].y - points[0].y, measured.height));
    }
    return Rect(points[0], TextLayout::size(text, style, std::nullopt));
}

bool CanvasShape::hasCalloutFrame() const
{
    // Only callout-layout kinds with a third point have this frame; otherwise the frame is the
    // text's natural size at the first point.
    return kindBehaviour(kind).points == PointLayout::callout && points.size() > 2;
}

std::optional<LensGeometry> CanvasShape::lens() const
{
    if (kindBehaviour(kind).points != PointLayout::lens || points.size() < 3)
        return std::nullopt;
    return LensGeometry(points, style);
}

Rect CanvasShape::shapeBounds() const { return kindBehaviour(kind).shapeBounds(*this); }

Rect CanvasShape::bounds() const
{
    const Rect r = shapeBounds();
    // The padding is 0.3 × lineWidth clamped to [1.5, 4]: lineWidth 10 gives 3, 2 gives 1.5 and 20
    // gives 4. A null rectangle stays null.
    if (style.shapeOutline && isOutlinable(kind) && !r.isNull()) {
        const double outline = std::min(std::max(style.lineWidth * 0.3, 1.5), 4.0);
        return r.insetBy(-outline, -outline);
    }
    return r;
}

bool CanvasShape::hitTest(Point point, double tolerance) const
{
    return kindBehaviour(kind).hitTest(*this, point, tolerance);
}

std::vector<HandlePosition> CanvasShape::rectHandles(const Rect& r)
{
    // Eight handles, going clockwise from the top-left corner.
    return {
        {Handle::plain(HandleKind::topLeft), {r.minX(), r.minY()}},
        {Handle::plain(HandleKind::top), {r.midX(), r.minY()}},
        {Handle::plain(HandleKind::topRight), {r.maxX(), r.minY()}},
        {Handle::plain(HandleKind::right), {r.maxX(), r.midY()}},
        {Handle::plain(HandleKind::bottomRight), {r.maxX(), r.maxY()}},
        {Handle::plain(HandleKind::bottom), {r.midX(), r.maxY()}},
        {Handle::plain(HandleKind::bottomLeft), {r.minX(), r.maxY()}},
        {Handle::plain(HandleKind::left), {r.minX(), r.midY()}},
    };
}

std::vector<HandlePosition> CanvasShape::handles() const { return kindBehaviour(kind).handles(*this); }

std::vector<Point> CanvasShape::resized(const Handle& handle, Point to, bool constrained) const
{
    return kindBehaviour(kind).resized(*this, handle, to, constrained);
}

Rect CanvasShape::resizedRect(const Rect& rect, const Handle& handle, Point to, bool constrained)
{
    if (!handle.isRectHandle())
        return rect;
    // Each handle moves only the edges it touches; the other edges keep their place.
    double left = rect.minX(), top = rect.minY(), right = rect.maxX(), bottom = rect.maxY();
    const HandleKind k = handle.kind;
    if (k == HandleKind::topLeft || k == HandleKind::bottomLeft || k == HandleKind::left)
        left = to.x;
    if (k == HandleKind::topRight || k == HandleKind::bottomRight || k == HandleKind::right)
        right = to.x;
    if (k == HandleKind::topLeft || k == HandleKind::topRight || k == HandleKind::top)
        top = to.y;
    if (k == HandleKind::bottomLeft || k == HandleKind::bottomRight || k == HandleKind::bottom)
        bottom = to.y;

    // The aspect is the original width over height. A rectangle with no width or height skips the
    // constraint, since the ratio would be undefined.
    if (constrained && rect.width() > 0 && rect.height() > 0) {
        const double a = rect.width() / rect.height();
        const double dx = right - left;
        const double dy = bottom - top;
        // An edge handle sets the other axis from the dragged extent, centred on the original
        // midpoint. For example, a 200×100 rectangle (a = 2) dragged to a height of 60 becomes 120
        // wide.
        if (k == HandleKind::top || k == HandleKind::bottom) {
            const double w = std::abs(dy) * a;
            left = rect.midX() - w / 2;
            right = rect.midX() + w / 2;
        } else if (k == HandleKind::left || k == HandleKind::right) {
            const double h = std::abs(dx) / a;
            top = rect.midY() - h / 2;
            bottom = rect.midY() + h / 2;
        } else {
            // A corner follows whichever axis demands the larger proportional size. For example,
            // with a = 2, dx = 100 and dy = 80, since 80 > 50 the height leads, giving w = 160 and
            // h = 80.
            const bool byHeight = std::abs(dy) > std::abs(dx) / a;
            const double w = byHeight ? std::abs(dy) * a : std::abs(dx);
            const double h = byHeight ? std::abs(dy) : std::abs(dx) / a;
            // The signs keep the drag's direction, so dragging past the opposite corner flips the
            // rectangle while it keeps its aspect.
            const double sx = dx < 0 ? -1 : 1;
            const double sy = dy < 0 ? -1 : 1;
            // The corner opposite the handle stays fixed, and the dragged corner is recomputed
            // from it.
            switch (k) {
            case HandleKind::topLeft:
                left = right - w * sx;
                top = bottom - h * sy;
                break;
            case HandleKind::topRight:
                right = left + w * sx;
                top = bottom - h * sy;
                break;
            case HandleKind::bottomRight:
                right = left + w * sx;
                bottom = top + h * sy;
                break;
            case HandleKind::bottomLeft:
                left = right - w * sx;
                bottom = top + h * sy;
                break;
            // Only corner kinds reach this point; the other kinds are listed so the switch covers
            // every enumerator.
            case HandleKind::endpoint:
            case HandleKind::magnified:
            case HandleKind::bend:
            case HandleKind::moveMagnified:
            case HandleKind::top:
            case HandleKind::right:
            case HandleKind::bottom:
            case HandleKind::left:
                break;
            }
        }
    }
    // The edges may arrive in either order when a drag has crossed the opposite edge.
    return Rect::corner({left, top}, {right, bottom});
}

} // namespace vorlix
