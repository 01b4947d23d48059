#include "app/support/Icons.h"

#include "app/support/AppConfig.h"
#include "app/support/DrawnIconEngine.h"
#include "app/support/SvgPath.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace vorlix::Icons {

namespace {

const QString resourcePath = QStringLiteral(":/MenuBarIconTemplate");

// Four corner marks and a pen stroke in `ink`, on an 18 × 18 grid scaled to `rect`.
void drawMarks(QPainter& painter, const QRectF& rect, const QColor& ink)
{
    static const QPainterPath corners = SvgPath::parse(u"M2 6.5V2h4.5M11.5 2H16v4.5M16 11.5V16h-4.5M6.5 16H2v-4.5");
    static const QPainterPath pen = SvgPath::parse(
        u"M5.2 12.9C7.4 11.3 9.6 8.4 11.8 5.4c.5-.7 1.6-.3 1.3.5-1.5 3.5-4.2 6.9-7 8.3-.9.4-1.5-.7-.9-1.3z");
    painter.save();
    painter.translate(rect.topLeft());
    const qreal scale = rect.width() / menuBarIconSize;
    painter.scale(scale, scale);
    painter.strokePath(corners, QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(pen, ink);
    painter.restore();
}

void drawFallbackMenuBarIcon(QPainter& painter, const QRectF& rect) { drawMarks(painter, rect, Qt::black); }

// The application icon into the square `rect`: the svg's 24-unit view box, a tile over all
// of it with corners 5.5 units round, blue from #3d8bfd at the top to #1f5fc4 at the
// bottom, and the marks in white on the 18-unit grid 3 units in.
void drawApplicationIcon(QPainter& painter, const QRectF& rect)
{
    const qreal unit = rect.width() / 24;
    QLinearGradient ground(rect.topLeft(), rect.bottomLeft());
    ground.setColorAt(0, QColor(0x3d, 0x8b, 0xfd));
    ground.setColorAt(1, QColor(0x1f, 0x5f, 0xc4));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(rect, 5.5 * unit, 5.5 * unit);
    painter.restore();
    drawMarks(painter, rect.adjusted(3 * unit, 3 * unit, -3 * unit, -3 * unit), Qt::white);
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

QIcon menuBarIcon(const QColor& ink)
{
    const DrawnIconEngine::Drawing draw = templateDrawing();
    return QIcon(new DrawnIconEngine(
        QSize(menuBarIconSize, menuBarIconSize), [draw, ink](QPainter& painter, const QRectF& rect) {
            const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            painter.drawImage(rect.topLeft(), tinted(draw, rect, ratio, ink));
        }));
}

QIcon applicationIcon()
{
    // Pixmaps rather than a drawing: the window system takes an icon's available sizes as
    // the sizes to hand the desktop.
    QIcon icon;
    for (const int side : applicationIconSizes) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawApplicationIcon(painter, QRectF(0, 0, side, side));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return icon;
}

QString menuBarIconDescription() { return AppConfig::name(); }

} // namespace vorlix::Icons
