/*
 * Turns pointer gestures on a crop into image-pixel rectangles. cropLimit bounds every gesture,
 * and cropHandleAt and cropRectCanMove decide at a press which gesture starts. draggedCropRect
 * first places the rectangle in canvas points according to the gesture variant. It then snaps the
 * edges to the limit and the panel frame, holds the result to the aspect, drops it under the
 * minimum size and maps it into the preview's image pixels. The functions keep no state: the
 * caller passes the model, preview and magnification each time.
 */
#include "app/editor/canvas/sessions/CropGeometry.h"

#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelShapes.h"
#include "core/model/Overloaded.h"
#include "core/model/PanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace vorlix {

namespace {

Point clampedInto(Point p, const Rect& limit)
{
    // Each axis is clamped on its own, e.g. (-3, 50) inside a limit spanning 0..40 by 0..100
    // becomes (0, 50).
    return {std::min(std::max(p.x, limit.minX()), limit.maxX()), std::min(std::max(p.y, limit.minY()), limit.maxY())};
}

double snapped(double edge, double target, double tolerance)
{
    // Strictly closer than the tolerance: edge 103, target 100, tolerance 6 gives 100, while an
    // edge exactly 6 away stays where it is.
    return std::abs(edge - target) < tolerance ? target : edge;
}

Rect fromEdges(double minX, double minY, double maxX, double maxY)
{
    // Puts edges that crossed during snapping back in order, e.g. minX 10 and maxX 4 give a
    // rectangle from 4 with width 6.
    return Rect(std::min(minX, maxX), std::min(minY, maxY), std::abs(maxX - minX), std::abs(maxY - minY));
}

// Edges held to each other's side: a handle on the left stays left of the opposite edge.
bool holdsRight(HandleKind kind)
{
    return kind == HandleKind::topLeft || kind == HandleKind::left || kind == HandleKind::bottomLeft;
}
// Handles on the top side, whose aspect anchor is the bottom edge of the rectangle the resize
// started from.
bool holdsBottom(HandleKind kind)
{
    return kind == HandleKind::topLeft || kind == HandleKind::top || kind == HandleKind::topRight;
}

} // namespace

Rect cropLimit(const DocumentModel& model, const Panel& preview)
{
    Rect limit = workArea(preview);
    // Document-level annotations widen the limit only in a one-panel document; those whose canvas
    // bounds are null add nothing.
    if (model.panels.size() == 1)
        for (const Annotation& annotation : model.annotations) {
            const Rect bounds = canvasShape(model, annotation, AnnotationOwner::document()).bounds();
            if (!bounds.isNull())
                limit = limit.united(bounds);
        }
    return limit.integral();
}

std::optional<Handle> cropHandleAt(const Rect& canvasRect, Point at, double magnification)
{
    // The catch is converted into canvas points: at magnification 2 it is 8.5 / 2 = 4.25. Where
    // handles overlap, the first one in rectHandles order wins.
    const double tolerance = cropHandleCatch / magnification;
    for (const auto& [handle, position] : CanvasShape::rectHandles(canvasRect))
        if (position.distance(at) <= tolerance)
            return handle;
    return std::nullopt;
}

bool cropRectCanMove(const Rect& canvasRect, const Rect& limit, double magnification)
{
    const double room = cropEdgeSnap / magnification;
    // Room on either axis is enough. With a 100 x 100 limit at magnification 1, a 100 x 95
    // rectangle (slack 5 < 6) cannot move, while 100 x 94 (slack 6) can.
    return limit.width() - canvasRect.width() >= room || limit.height() - canvasRect.height() >= room;
}

std::optional<Rect> draggedCropRect(const CropDragInput& input)
{
    const Rect& limit = input.limit;
    const Panel& preview = input.preview;
    const Rect panelFrame = frame(preview);
    const Point point = input.point;

    // Where the gesture alone puts the rectangle, before snapping and the aspect.
    struct Dragged {
        Rect rect;
        std::optional<Point> newStart = std::nullopt;      // a new rectangle's first corner
        std::optional<HandleKind> resizing = std::nullopt; // the handle of a resize
        std::optional<Rect> resizeStart = std::nullopt;    // the rectangle a resize started from
    };
    const std::optional<Dragged> dragged = std::visit(
        Overloaded{
            [](const cropdrag::None&) -> std::optional<Dragged> { return std::nullopt; },
            [&](const cropdrag::Move& move) -> std::optional<Dragged> {
                // The rectangle moves by the pointer's travel since the press, and its origin is
                // then clamped so that its far edges stay inside the limit.
                const Rect moved = move.rect.offsetBy(point.x - move.start.x, point.y - move.start.y);
                return Dragged{.rect =
                                   Rect(std::min(std::max(limit.minX(), moved.minX()), limit.maxX() - moved.width()),
                                        std::min(std::max(limit.minY(), moved.minY()), limit.maxY() - moved.height()),
                                        moved.width(), moved.height())};
            },
            [&](const cropdrag::Resize& resize) -> std::optional<Dragged> {
                // The pointer is clamped before resizing, so a handle cannot pull past the limit.
                // Standardizing turns a handle dragged across the opposite edge into a positive
                // size.
                return Dragged{
                    .rect = CanvasShape::resizedRect(resize.rect, resize.handle, clampedInto(point, limit),
                                                     input.constrained)
                                .standardized(),
                    .resizing = resize.handle.kind,
                    .resizeStart = resize.rect,
                };
            },
            [&](const cropdrag::New& fresh) -> std::optional<Dragged> {
                Point p = clampedInto(point, limit);
                // A square whose side is the larger pointer distance, grown toward the pointer.
                // For example, start (10,10) and pointer (40,20) give d = 30 and a corner at
                // (40,40). Clamping again can cut it short at the limit.
                if (input.constrained) {
                    const double d = std::max(std::abs(p.y - fresh.start.y), std::abs(p.x - fresh.start.x));
                    p = clampedInto({fresh.start.x + (point.x - fresh.start.x >= 0 ? d : -d),
                                     fresh.start.y + (point.y - fresh.start.y >= 0 ? d : -d)},
                                    limit);
                }
                // The start is clamped as well, because the press may lie outside the limit.
                return Dragged{.rect = Rect::corner(clampedInto(fresh.start, limit), p).standardized(),
                               .newStart = fresh.start};
            },
        },
        input.drag);
    if (!dragged)
        return std::nullopt;
    Rect r = dragged->rect;
    const std::optional<Point>& newStart = dragged->newStart;
    const std::optional<HandleKind>& resizing = dragged->resizing;
    const std::optional<Rect>& resizeStart = dragged->resizeStart;

    const double tolerance = cropEdgeSnap / input.magnification;
    double minX = r.minX(), minY = r.minY(), maxX = r.maxX(), maxY = r.maxY();
    // The frame is tried after the limit, against the already snapped edge. An edge near both
    // therefore ends on the frame when the two lie within tolerance of each other.
    for (const Rect& target : {limit, panelFrame}) {
        minX = snapped(minX, target.minX(), tolerance);
        minY = snapped(minY, target.minY(), tolerance);
        maxX = snapped(maxX, target.maxX(), tolerance);
        maxY = snapped(maxY, target.maxY(), tolerance);
    }
    // A rectangle entirely outside the limit ends up null, and the event is ignored.
    r = fromEdges(minX, minY, maxX, maxY).intersection(limit);
    if (r.isNull())
        return std::nullopt;

    // The aspect applies only to new rectangles and resizes; a move keeps its size.
    const std::optional<double> q = ratio(input.aspect, panelFrame.size);
    if (q && *q > 0 && (newStart || resizing)) {
        double ax = 0, ay = 0;
        if (newStart) {
            // A new rectangle is anchored at the press corner: a drag to the right keeps minX
            // fixed, a drag to the left keeps maxX fixed.
            ax = newStart->x <= point.x ? r.minX() : r.maxX();
            ay = newStart->y <= point.y ? r.minY() : r.maxY();
        } else {
            // For a resize, a handle on one side keeps the opposite edge of the starting rectangle
            // fixed.
            ax = holdsRight(*resizing) ? resizeStart->maxX() : r.minX();
            ay = holdsBottom(*resizing) ? resizeStart->maxY() : r.minY();
        }
        const bool upwards = ay == r.maxY();
        // Width is kept and height derived. Width 120 at ratio 1.5 gives height 80. If only 50 is
        // available toward the growth side, the size becomes 75 x 50.
        Size size{r.width(), r.width() / *q};
        const double available = upwards ? ay - limit.minY() : limit.maxY() - ay;
        if (size.height > available)
            size = {available * *q, available};
        // The rectangle is rebuilt from the anchor, extending away from it on each axis.
        r = Rect(ax == r.maxX() ? ax - size.width : ax, upwards ? ay - size.height : ay, size.width, size.height);
    }

    const double ppp = input.pixelsPerPoint(r.origin);
    // The minimum is measured in image pixels, using the scale at the rectangle's origin.
    if (r.width() * ppp < cropMinimumPixels || r.height() * ppp < cropMinimumPixels)
        return std::nullopt;

    const Point a = imagePointFromCanvas(preview, {r.minX(), r.minY()});
    const Point b = imagePointFromCanvas(preview, {r.maxX(), r.maxY()});
    // The corners are mapped to image pixels separately, so the result is standardized and then
    // clipped to the limit expressed in whole image pixels.
    const Rect image = Rect::corner(a, b).standardized().intersection(imageRectFromCanvas(preview, limit).integral());
    if (image.isNull())
        return std::nullopt;
    return image;
}

Rect aspectFittedCropRect(const Rect& rect, const Panel& preview, CropAspect aspect, const Rect& limit)
{
    // The limit is converted to image pixels so that fit works in the same units as the crop
    // rectangle.
    return fit(aspect, rect, preview.pixelSize, imageRectFromCanvas(preview, limit)).integral();
}

} // namespace vorlix
