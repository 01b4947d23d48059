/*
 * Draws a lens annotation over its panel in four layers: a thin connector line, a shadowed white
 * disc, the panel's image magnified into that disc, then the disc's and source circle's outlines.
 * One save and restore around everything leaves the painter as it was found.
 */
#include "core/render/Lens.h"

#include "core/render/PanelImage.h"
#include "core/render/Pens.h"
#include "core/render/Shadow.h"
#include "core/shapes/ShapeGeometry.h"

#include <QPainterPath>

#include <algorithm>

namespace vorlix::Renderer {

namespace {

const Shadow lensShadowLook{{0, 3}, 10, {0, 0, 0, 0.35}};

} // namespace

void drawLens(const CanvasShape& shape, const Panel& panel, const ImageProviding& images, QPainter& painter)
{
    const std::optional<LensGeometry> lens = shape.lens();
    if (!lens)
        return;
    const LensGeometry& g = *lens;
    const double w = shape.style.lineWidth;
    // The thin width is at least one point: a line width of 4 gives 2.4, and 0.5 gives 1.
    const double thin = std::max(w * 0.6, 1.0);
    const QColor stroke = toQColor(shape.style.strokeColor);

    painter.save();
    // The connector is drawn first so that the disc, painted next, covers its end inside the
    // magnified circle.
    if (const auto connector = g.connector(); connector && thin > 0) {
        painter.setPen(pen(stroke, thin));
        painter.drawLine(QPointF(connector->first.x, connector->first.y),
                         QPointF(connector->second.x, connector->second.y));
    }
    const QRectF magnified = g.magnifiedRect.toQt();
    QPainterPath disc;
    disc.addEllipse(magnified);
    drawPathShadow(painter, lensShadowLook, disc, Qt::white);
    // The white fill shows wherever the image does not reach, and it shows everywhere when there
    // is no image.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(disc);

    if (const QImage image = images.image(panel.imageID); !image.isNull()) {
        painter.save();
        painter.setClipPath(disc, Qt::IntersectClip);
        const Point mc = g.magnifiedCenter();
        const Point sc = g.sourceCenter();
        // Together these three steps map the source centre onto the magnified centre. A point d
        // away from the source centre lands magnification × d away from the magnified centre.
        painter.translate(mc.x, mc.y);
        painter.scale(g.magnification, g.magnification);
        painter.translate(-sc.x, -sc.y);
        drawImagePieces(panel, image, painter);
        painter.restore();
    }

    // The inner restore has dropped the clip and scaling, so the outlines are drawn in plain
    // canvas points.
    painter.setBrush(Qt::NoBrush);
    if (w > 0) {
        painter.setPen(pen(stroke, w));
        painter.drawEllipse(magnified);
    }
    painter.setPen(pen(stroke, thin));
    painter.drawEllipse(g.sourceRect.toQt());
    painter.restore();
}

} // namespace vorlix::Renderer
