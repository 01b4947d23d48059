/*
 * Works out, from the state alone, what the view and painter ask about it: the rectangle a capture
 * would take now, where a press puts its corner, and which window lies under a point. `selection`
 * chooses among three ways of making that rectangle by mode. `hoveredWindow` builds on
 * `selection`, `windowAt` and `candidateAt`, so it shows no hover while any selection exists.
 */
#include "app/capture/SelectionViewState.h"

#include <cmath>

namespace vorlix {

namespace {

// These conversions let `mode.size`, which works in `Rect`, take and give Qt rectangles.
Rect toRect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

QRectF toQRectF(const Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }

} // namespace

std::optional<QRectF> SelectionViewState::selection() const
{
    if (mode.isExactFixed()) {
        if (!mouse)
            return std::nullopt;
        // `frame` may give no frame, and then there is no selection.
        const std::optional<Rect> frame =
            mode.size.frame({mouse->x(), mouse->y()}, scale, {size.width(), size.height()});
        return frame ? std::optional(toQRectF(*frame)) : std::nullopt;
    }
    if (!start || !current)
        return std::nullopt;
    if (mode.isRatioFixed())
        return toQRectF(mode.size.ratioRect({start->x(), start->y()}, {current->x(), current->y()}, toRect(bounds())));
    // A drag from (10, 20) back to (4, 5) gives the rectangle at (4, 5), 6 × 15.
    const QRectF dragged(QPointF(std::min(start->x(), current->x()), std::min(start->y(), current->y())),
                         QSizeF(std::abs(current->x() - start->x()), std::abs(current->y() - start->y())));
    // QRectF::intersected gives an empty rectangle for a zero-width drag; keep its place.
    const double left = std::max(dragged.left(), 0.0);
    const double top = std::max(dragged.top(), 0.0);
    const double right = std::min(dragged.right(), size.width());
    const double bottom = std::min(dragged.bottom(), size.height());
    // Only a drag lying wholly outside the bounds is refused; a zero-width one inside them is
    // kept.
    if (right < left || bottom < top)
        return std::nullopt;
    return QRectF(left, top, right - left, bottom - top);
}

QPointF SelectionViewState::cornerAt(QPointF point, QPointF exact) const
{
    // Within a thousandth of a pixel: a place the event gives in points need not be exact.
    const double pixel = 1 / scale;
    // With scale 2 a pixel is 0.5 points, so on a 100-point side any place from 99.4995 on counts
    // as the last column or row.
    const auto onLast = [&](double at, double side) { return at >= side - pixel * 1.001; };
    // The row or column is clamped to the last one inside, so the probe of `otherScreens` lies
    // just past the edge.
    const auto lineOf = [](double at, double side) { return int(std::min(std::floor(at), side - 1)); };
    QPointF corner = point;
    if (onLast(exact.x(), size.width()) &&
        !otherScreens.contains(QPoint(int(size.width()), lineOf(exact.y(), size.height()))))
        corner.setX(size.width());
    if (onLast(exact.y(), size.height()) &&
        !otherScreens.contains(QPoint(lineOf(exact.x(), size.width()), int(size.height()))))
        corner.setY(size.height());
    return corner;
}

std::optional<CandidateWindow> SelectionViewState::candidateAt(QPointF point) const
{
    if (mode.kind != SelectionMode::Kind::window && mode.kind != SelectionMode::Kind::allInOne)
        return std::nullopt;
    // Half-open, as window frames tile: a point on a right or bottom edge lies outside.
    for (const CandidateWindow& window : windows) {
        const QRectF& r = window.rect;
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom())
            return window;
    }
    return std::nullopt;
}

std::optional<CandidateWindow> SelectionViewState::windowAt(QPointF point) const
{
    const std::optional<CandidateWindow> window = candidateAt(point);
    return window && !window->ours ? window : std::nullopt;
}

std::optional<CandidateWindow> SelectionViewState::hoveredWindow() const
{
    // The hover yields to the frame: once a press makes a selection, no window is highlighted.
    if (selection() || !mouse)
        return std::nullopt;
    const std::optional<CandidateWindow> window = windowAt(*mouse);
    if (!window || chosen.contains(window->id))
        return std::nullopt;
    return window;
}

bool SelectionViewState::showsLoupeNow() const
{
    return mouse && !frozen.isNull() && mode.kind != SelectionMode::Kind::window && showsLoupe;
}

} // namespace vorlix
