/*
 * Paints a one-point-high dashed rule, 5 on and 4 off, across the contents rectangle in a faded
 * secondary label colour. It stretches with its row but never grows taller.
 */
#include "app/settings/DashedLine.h"

#include "app/settings/SettingsRow.h"

#include <QPainter>

namespace vorlix {

DashedLine::DashedLine(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
}

void DashedLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = contentsRect();
    QPen pen(withAlpha(secondaryLabelColor(*this), 0.6), 1);
    pen.setDashPattern({5, 4});
    pen.setDashOffset(0);
    painter.setPen(pen);
    const double y = bounds.center().y();
    painter.drawLine(QPointF(bounds.left(), y), QPointF(bounds.right() + 1, y));
}

} // namespace vorlix
