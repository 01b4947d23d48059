/*
 * Previews background removal over a canvas region. begin renders the region once and runs the
 * first removal. Every later seed, take-back or sensitivity change calls removeBackground, which
 * runs CutOut::removeBackground again over the kept source with all current seeds. png encodes the
 * latest result. draw paints the veil, a checkerboard, the result and a badge showing either its
 * size or a hint.
 */
#include "app/editor/canvas/sessions/CutOutSession.h"

#include "app/editor/canvas/CanvasOverlays.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/RegionRender.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Narrower or lower regions (in canvas points) start no session.
constexpr double smallestRegion = 4;

} // namespace

std::optional<CutOutSession> CutOutSession::begin(const DocumentModel& model, const Rect& rect,
                                                  const ImageProviding& images, double sensitivity)
{
    // A region 3.9 points wide or tall is rejected before any rendering.
    if (rect.width() < smallestRegion || rect.height() < smallestRegion)
        return std::nullopt;
    std::optional<AlignedRegion> rendered = renderAlignedRegion(model, rect, images);
    if (!rendered)
        return std::nullopt;
    CutOutSession session;
    session.m_region = rendered->rect;
    session.m_source = std::move(rendered->image);
    session.m_pixelsPerPoint = rendered->pixelsPerPoint;
    // The first removal runs immediately, so the result is ready as soon as the session exists.
    session.removeBackground(sensitivity);
    return session;
}

void CutOutSession::removeBackground(double sensitivity)
{
    m_result = CutOut::removeBackground(m_source, sensitivity, m_holes);
}

void CutOutSession::addHole(Point point, bool everywhere, double sensitivity)
{
    // Canvas points become source pixels from the region's origin and are truncated. At 2 pixels
    // per point, 10.7 points in gives 21.4, which becomes pixel 21.
    const Point pixel{std::trunc(m_pixelsPerPoint * (point.x - m_region.minX())),
                      std::trunc(m_pixelsPerPoint * (point.y - m_region.minY()))};
    // The first click of a double click has already left a plain seed here: the double
    // click replaces it rather than adding a second seed.
    if (everywhere && !m_holes.empty() && m_holes.back().point == pixel)
        m_holes.pop_back();
    m_holes.push_back({pixel, everywhere});
    removeBackground(sensitivity);
}

bool CutOutSession::removeLastHole(double sensitivity)
{
    // With no seeds, the removal is not rerun.
    if (m_holes.empty())
        return false;
    m_holes.pop_back();
    removeBackground(sensitivity);
    return true;
}

void CutOutSession::setSensitivity(double sensitivity) { removeBackground(sensitivity); }

std::optional<QByteArray> CutOutSession::png() const
{
    if (!m_result)
        return std::nullopt;
    // The pixels-per-point scale is passed with the image to the encoder.
    return ImageCoding::encode(m_result->image, ImageType::png, m_pixelsPerPoint, 0.9);
}

void CutOutSession::draw(QPainter& painter, const Rect& dirty, const Rect& everything, double magnification,
                         const CanvasOverlays::Colors& colors, const QColor& window) const
{
    const double m = magnification;
    painter.save();

    // Everything but the region darkened.
    QPainterPath veil;
    // With the odd-even rule, the region is cut out of the covering rectangle, so only the area
    // around it is darkened.
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(everything.toQt());
    veil.addRect(m_region.toQt());
    painter.fillPath(veil, QColor(0, 0, 0, int(0.35 * 255)));

    // The window colour is laid down first; the checkerboard is drawn over it only where the
    // region meets the dirty rectangle.
    painter.fillRect(m_region.toQt(), window);
    if (m_region.intersects(dirty))
        CanvasOverlays::fillCheckerboard(painter, m_region, m_region.intersection(dirty), m, colors);

    QString firstLine;
    if (m_result) {
        const double ppp = m_pixelsPerPoint;
        const Rect& bounds = m_result->bounds;
        // The result's bounds are in source pixels. Dividing by the scale places them in canvas
        // points from the region's origin, e.g. bounds.minX 40 at 2 pixels per point lies 20
        // points in.
        const QRectF target(m_region.minX() + bounds.minX() / ppp, m_region.minY() + bounds.minY() / ppp,
                            bounds.width() / ppp, bounds.height() / ppp);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_result->image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.accent, 1 / m));
        painter.drawRect(target);
        // The label gives the result's size in source pixels.
        firstLine =
            QString::number(qint64(bounds.width())) + u" × "_s + QString::number(qint64(bounds.height())) + u" px"_s;
    } else {
        firstLine = u"Non resta nulla: abbassa la sensibilità"_s;
    }
    // The painter is restored before the outline and badge, so the veil's render hints and pen do
    // not carry over. The badge sits 6 screen points below the region.
    painter.restore();

    CanvasOverlays::drawRegion(painter, m_region, false, m, colors);
    CanvasOverlays::drawBadge(painter,
                              firstLine + u'\n' +
                                  u"Clic: toglie un pezzo di sfondo   Doppio clic: ovunque   Canc: annulla il clic"_s,
                              Point{m_region.minX(), m_region.maxY() + 6 / m});
}

} // namespace vorlix
