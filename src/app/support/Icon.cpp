/*
 * Draws an Icon with a QPainter. draw saves the painter's state, turns on antialiasing, and scales
 * the 24-unit grid to the rectangle's width. It then hands each element in order to drawElement,
 * which paints it according to its variant kind. templateImage wraps draw, in black, in a mask
 * icon.
 */
#include "app/support/Icon.h"

#include "app/support/DrawnIconEngine.h"

#include <QPainter>
#include <QPen>

namespace vorlix {

namespace {

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the colour's own alpha: alpha 0.8 at opacity 0.5 gives 0.4.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// QPen counts dash lengths in pen widths; an odd list is repeated once, so that dashes
// and gaps keep alternating.
QList<qreal> dashInPenWidths(const std::vector<qreal>& dash, qreal width)
{
    QList<qreal> pattern;
    // One round for an even count, two for an odd one: {2} at width 1.2 becomes {1.67, 1.67}.
    for (int round = 0; round < (dash.size() % 2 == 0 ? 1 : 2); ++round)
        for (const qreal length : dash)
            pattern.append(length / width);
    return pattern;
}

void drawElement(QPainter& painter, const Icon::Element& element, const QColor& color)
{
    std::visit(
        [&](const auto& e) {
            using Kind = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Kind, Icon::Stroke>) {
                QPen pen(withOpacity(color, e.opacity), Icon::strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                // An empty dash list leaves the stroke solid.
                if (e.dash && !e.dash->empty())
                    pen.setDashPattern(dashInPenWidths(*e.dash, Icon::strokeWidth));
                painter.strokePath(e.path, pen);
            } else if constexpr (std::is_same_v<Kind, Icon::Fill>) {
                painter.fillPath(e.path, color);
            } else if constexpr (std::is_same_v<Kind, Icon::FillColor>) {
                painter.fillPath(e.path, e.color);
            } else if constexpr (std::is_same_v<Kind, Icon::FillAndStroke>) {
                // Sets the painter's own pen and brush, which the restore in draw undoes.
                painter.setPen(QPen(color, e.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
                painter.setBrush(color);
                painter.drawPath(e.path);
            } else {
                static_assert(std::is_same_v<Kind, Icon::FillTinted>);
                painter.fillPath(e.path, withOpacity(color, e.opacity));
            }
        },
        element);
}

} // namespace

void Icon::draw(QPainter& painter, const QRectF& rect, const QColor& color) const
{
    if (!painter.isActive())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // A 48-wide rectangle gives scale 2, so a 1.2-unit stroke covers 2.4 pixels.
    const qreal scale = rect.width() / gridSize;
    painter.scale(scale, scale);
    for (const Element& element : elements)
        drawElement(painter, element, color);
    painter.restore();
}

QIcon Icon::templateImage(QSize size) const
{
    // The lambda holds a copy of the icon, so later redraws do not depend on this object.
    return DrawnIconEngine::maskIcon(
        size, [icon = *this](QPainter& painter, const QRectF& rect) { icon.draw(painter, rect, Qt::black); });
}

} // namespace vorlix
