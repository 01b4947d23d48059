/*
 * Maps canvas points to viewport pixels through a ScrollGeometry and keeps the Qt scroll bars in
 * step with it. Each change of magnification, frame or scroll goes into the geometry first, then
 * syncScrollBars pushes ranges and values to the bars, then the viewport is asked to repaint.
 * Showing or hiding a bar resizes the viewport, and m_syncing keeps resizeEvent and
 * scrollContentsBy from feeding bar values back into the geometry meanwhile. Scrolling by the user
 * runs the other way: the bars' values are read into the geometry. Painting fills the background
 * only outside the opaque canvas rectangle, then hands a painter mapped to canvas points to
 * paintCanvas.
 */
#include "app/editor/canvas/CanvasScrollView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace vorlix {

CanvasScrollView::CanvasScrollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The canvas paints every pixel of the viewport itself.
    viewport()->setAutoFillBackground(false);
    // Qt does not erase the viewport before a paint event, so paintEvent must fill every exposed
    // pixel itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The geometry needs a viewport size before the first sync or mapping.
    takeViewportSize();
}

CanvasScrollView::~CanvasScrollView() = default;

void CanvasScrollView::setMagnification(double magnification)
{
    // The canvas point at the middle of the visible rectangle is the one held still.
    setMagnification(magnification, visibleRect().center());
}

void CanvasScrollView::setMagnification(double magnification, Point canvasPoint)
{
    // Its viewport position before the zoom, so that it can be put back after the frame is refit.
    const Point fixed = m_geometry.toViewport(canvasPoint);
    const double previous = m_geometry.magnification;
    m_geometry.zoom(magnification, canvasPoint);
    // The bars and viewport are settled before the subclass hears of the new clip size.
    syncScrollBars();
    clipSizeDidChange();
    // The frame may have been refit around the new clip size: the point goes back to its place.
    m_geometry.place(canvasPoint, fixed);
    syncScrollBars();
    viewport()->update();
    // A request clamped back to the current magnification emits no magnificationChanged, though
    // viewChanged still goes out.
    if (m_geometry.magnification != previous)
        emit magnificationChanged(m_geometry.magnification);
    emit viewChanged();
}

void CanvasScrollView::setFrame(Point boundsOrigin, Size frameSize)
{
    // An unchanged frame neither syncs nor repaints.
    if (m_geometry.boundsOrigin == boundsOrigin && m_geometry.frameSize == frameSize)
        return;
    m_geometry.boundsOrigin = boundsOrigin;
    m_geometry.frameSize = frameSize;
    // A smaller frame shrinks the scroll range, so the position is pulled back inside it.
    m_geometry.clampScroll();
    syncScrollBars();
    viewport()->update();
}

void CanvasScrollView::scrollVisibleOriginTo(Point canvasPoint)
{
    m_geometry.scrollVisibleOriginTo(canvasPoint);
    syncScrollBars();
    viewport()->update();
}

void CanvasScrollView::centreOn(Point canvasPoint)
{
    // Half the viewport size puts the point in the viewport's middle.
    m_geometry.place(canvasPoint, {m_geometry.viewportSize.width / 2, m_geometry.viewportSize.height / 2});
    syncScrollBars();
    viewport()->update();
}

Point CanvasScrollView::toCanvas(QPointF viewportPosition) const
{
    return m_geometry.toCanvas({viewportPosition.x(), viewportPosition.y()});
}

QPointF CanvasScrollView::toViewport(Point canvasPoint) const
{
    const Point p = m_geometry.toViewport(canvasPoint);
    return {p.x, p.y};
}

QRect CanvasScrollView::toViewport(const Rect& canvasRect, double grow) const
{
    const QPointF topLeft = toViewport(canvasRect.origin);
    const QPointF bottomRight = toViewport(Point{canvasRect.maxX(), canvasRect.maxY()});
    // toAlignedRect rounds outward, so pixels the rectangle only partly covers are included.
    return QRectF(topLeft, bottomRight).adjusted(-grow, -grow, grow, grow).toAlignedRect();
}

void CanvasScrollView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    QRegion background = event->region();
    if (const std::optional<Rect> opaque = opaqueCanvasRect()) {
        // Only whole pixels inside the rectangle: its edge pixels are blended, not covered.
        const Point topLeft = m_geometry.toViewport(opaque->origin);
        const Point bottomRight = m_geometry.toViewport({opaque->maxX(), opaque->maxY()});
        // Rounding inward keeps only fully covered pixels: a top-left of 10.3 gives 11 and a
        // bottom-right of 50.7 gives 50, and since QRect built from two points includes both,
        // subtracting one leaves pixels 11 to 49.
        const QPoint inner(int(std::ceil(topLeft.x)), int(std::ceil(topLeft.y)));
        const QPoint outer(int(std::floor(bottomRight.x)), int(std::floor(bottomRight.y)));
        // A rectangle narrower than a whole pixel removes nothing from the background.
        if (outer.x() > inner.x() && outer.y() > inner.y())
            background -= QRect(inner, outer - QPoint(1, 1));
    }
    for (const QRect& rect : background)
        painter.fillRect(rect, palette().window());
    const Point origin = m_geometry.canvasOriginInViewport();
    // Translating before scaling maps a canvas point p to origin + p × magnification.
    painter.translate(origin.x, origin.y);
    painter.scale(m_geometry.magnification, m_geometry.magnification);
    // The exposed bounding rectangle in canvas points becomes the dirty area.
    paintCanvas(painter, m_geometry.toCanvas(Rect::fromQt(QRectF(event->rect()))));
}

void CanvasScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    takeViewportSize();
    if (m_syncing)
        return; // the sync under way takes the new size in
    syncScrollBars();
    clipSizeDidChange();
    emit viewChanged();
}

void CanvasScrollView::scrollContentsBy(int dx, int dy)
{
    // The setValue calls in syncScrollBars land here while the geometry already holds the
    // position.
    if (m_syncing)
        return;
    // The bars' integer values, not dx and dy, become the scroll position.
    m_geometry.scrollPosition = {double(horizontalScrollBar()->value()), double(verticalScrollBar()->value())};
    // Moves the pixels already drawn; only the uncovered strip gets repainted.
    viewport()->scroll(dx, dy);
    contentsDidScroll();
    emit viewChanged();
}

void CanvasScrollView::takeViewportSize()
{
    const QSize size = viewport()->size();
    m_geometry.viewportSize = {double(size.width()), double(size.height())};
    // A larger viewport shrinks the scroll range, so the position is clamped to it.
    m_geometry.clampScroll();
}

void CanvasScrollView::syncScrollBars()
{
    // Setting a bar can resize the viewport and call back in here.
    if (m_syncing)
        return;
    m_syncing = true;
    // Each round may show or hide a bar and so resize the viewport; two bars settle in
    // at most three rounds.
    for (int round = 0; round < 3; ++round) {
        const Size viewportBefore = m_geometry.viewportSize;
        // A frame that fits the viewport without bars needs none, even while bars that
        // are still shown make the viewport too small for it.
        ScrollGeometry withoutBars = m_geometry;
        // maximumViewportSize is the room the viewport has with no bars shown.
        const QSize room = maximumViewportSize();
        withoutBars.viewportSize = {double(room.width()), double(room.height())};
        const Size range = withoutBars.scrollRange() == Size{0, 0} ? Size{0, 0} : m_geometry.scrollRange();
        horizontalScrollBar()->setRange(0, int(range.width));
        // At least 1, since the viewport can have zero size.
        horizontalScrollBar()->setPageStep(std::max(1, int(m_geometry.viewportSize.width)));
        horizontalScrollBar()->setSingleStep(20);
        verticalScrollBar()->setRange(0, int(range.height));
        verticalScrollBar()->setPageStep(std::max(1, int(m_geometry.viewportSize.height)));
        verticalScrollBar()->setSingleStep(20);
        // Setting the ranges may have shown or hidden a bar; the new size is taken and the scroll
        // clamped before the values are set.
        takeViewportSize();
        horizontalScrollBar()->setValue(int(m_geometry.scrollPosition.x));
        verticalScrollBar()->setValue(int(m_geometry.scrollPosition.y));
        // An unchanged viewport means the bars have settled.
        if (m_geometry.viewportSize == viewportBefore)
            break;
    }
    m_syncing = false;
}

} // namespace vorlix
