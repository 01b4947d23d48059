#include "app/support/Icons.h"

#include "app/support/AppConfig.h"
#include "app/support/DrawnIconEngine.h"
#include "app/support/SvgPath.h"

#include <QFile>
#include <QImage>
#include <QPainter>

namespace vorlix::Icons {

namespace {

const QString resourcePath = QStringLiteral(":/MenuBarIconTemplate");

// Four corner marks and a pen stroke, in black on an 18 × 18 grid.
void drawFallbackMenuBarIcon(QPainter& painter, const QRectF& rect)
{
    static const QPainterPath corners = SvgPath::parse(u"M2 6.5V2h4.5M11.5 2H16v4.5M16 11.5V16h-4.5M6.5 16H2v-4.5");
    static const QPainterPath pen = SvgPath::parse(
        u"M5.2 12.9C7.4 11.3 9.6 8.4 11.8 5.4c.5-.7 1.6-.3 1.3.5-1.5 3.5-4.2 6.9-7 8.3-.9.4-1.5-.7-.9-1.3z");
    painter.save();
    painter.translate(rect.topLeft());
    const qreal scale = rect.width() / menuBarIconSize;
    painter.scale(scale, scale);
    painter.strokePath(corners, QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(pen, Qt::black);
    painter.restore();
}

DrawnIconEngine::Drawing templateDrawing()
{
    if (QFile::exists(resourcePath)) {
        return [artwork = QIcon(resourcePath)](QPainter& painter, const QRectF& rect) {
            artwork.paint(&painter, rect.toAlignedRect());
        };
    }
    return drawFallbackMenuBarIcon;
}

// The template's shape in `color`, at the painter's device pixel ratio.
QImage tinted(const DrawnIconEngine::Drawing& draw, const QRectF& rect, qreal ratio, const QColor& color)
{
    QImage layer((rect.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(QPointF(), rect.size()));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(), rect.size()), color);
    return layer;
}

} // namespace

QIcon menuBarIcon() { return DrawnIconEngine::maskIcon(QSize(menuBarIconSize, menuBarIconSize), templateDrawing()); }

QIcon menuBarIcon(const QColor& ink, bool outlined)
{
    const DrawnIconEngine::Drawing draw = templateDrawing();
    return QIcon(new DrawnIconEngine(
        QSize(menuBarIconSize, menuBarIconSize), [draw, ink, outlined](QPainter& painter, const QRectF& rect) {
            const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            if (outlined) {
                QColor ring = ink.lightness() < 128 ? QColor(255, 255, 255, 150) : QColor(0, 0, 0, 150);
                const QImage shape = tinted(draw, rect, ratio, ring);
                for (const QPointF step : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
                    painter.drawImage(rect.topLeft() + step, shape);
            }
            painter.drawImage(rect.topLeft(), tinted(draw, rect, ratio, ink));
        }));
}

QString menuBarIconDescription() { return AppConfig::name(); }

} // namespace vorlix::Icons
