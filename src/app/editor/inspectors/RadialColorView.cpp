/*
 * Lays colour dots on a circle and hit-tests points against them. The view paints a translucent
 * disc, the dots, the hovered one larger, and a mark round the current colour. It turns presses,
 * Escape and hiding into its onChoose or onCancel callbacks, and as a popup it deletes itself when
 * closed.
 */
#include "app/editor/inspectors/RadialColorView.h"

#include "app/editor/inspectors/SwatchButton.h"
#include "platform/Compositing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <utility>

namespace vorlix {

QPointF RadialRing::dotCenter(std::size_t index, std::size_t count)
{
    // Index 0 sits at the top (π/2), and the dots go clockwise because screen y runs downward.
    // With 4 dots, index 1 gets angle 0, at the right of the centre.
    const double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * double(index) / double(count);
    const double middle = size / 2;
    return {middle + radius * std::cos(angle), middle - radius * std::sin(angle)};
}

std::optional<std::size_t> RadialRing::index(QPointF point, std::size_t count)
{
    // The first dot within hitRadius wins; none, or a count of 0, gives nullopt.
    for (std::size_t i = 0; i < count; ++i) {
        const QPointF offset = point - dotCenter(i, count);
        if (std::hypot(offset.x(), offset.y()) <= hitRadius)
            return i;
    }
    return std::nullopt;
}

RadialColorView::RadialColorView(std::vector<RGBAColor> colors, std::optional<RGBAColor> current)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_colors(std::move(colors)),
      m_current(current)
{
    // Closing deletes the widget, so the menu's QPointer to it turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFixedSize(int(RadialRing::size), int(RadialRing::size));
    // Without translucency, a mask cuts the widget to an ellipse one pixel beyond the disc.
    if (translucentWindowsShow()) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // One point beyond the disc, so that its outline is not cut.
        const int edge = int(RadialRing::discInset) - 1;
        setMask(QRegion(rect().adjusted(edge, edge, -edge, -edge), QRegion::Ellipse));
    }
}

void RadialColorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = RadialRing::discInset;
    QColor background = palette().color(QPalette::Window);
    background.setAlphaF(0.85f);
    QColor separator = palette().color(QPalette::WindowText);
    separator.setAlphaF(0.2f);
    painter.setPen(QPen(separator, 1));
    painter.setBrush(background);
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));

    const QColor label = palette().color(QPalette::WindowText);
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        // The hovered dot is drawn at the larger radius.
        const double r = m_hovered == i ? RadialRing::hoveredDotRadius : RadialRing::dotRadius;
        const QPointF centre = RadialRing::dotCenter(i, m_colors.size());
        SwatchButton::drawDot(painter, m_colors[i], QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
        // Every dot equal to the current colour gets a ring; with no current colour none does.
        if (m_current == m_colors[i]) {
            const double mark = r + RadialRing::currentMarkGap;
            painter.setPen(QPen(label, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, mark, mark);
        }
    }
}

void RadialColorView::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<std::size_t> index = RadialRing::index(event->position(), m_colors.size());
    // A repaint only when the hovered index changes.
    if (index == m_hovered)
        return;
    m_hovered = index;
    update();
}

void RadialColorView::mousePressEvent(QMouseEvent* event)
{
    // A popup hears of presses outside it too; those close it through hideEvent.
    const bool inside = rect().contains(event->position().toPoint());
    // Only a left press inside the widget on a dot chooses; every other press cancels.
    const std::optional<std::size_t> index = inside && event->button() == Qt::LeftButton
                                                 ? RadialRing::index(event->position(), m_colors.size())
                                                 : std::nullopt;
    if (index && onChoose)
        onChoose(m_colors[*index]);
    else if (onCancel)
        onCancel();
}

void RadialColorView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && onCancel)
        onCancel();
    else
        QWidget::keyPressEvent(event);
}

void RadialColorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Any hide cancels, which covers the popup closing on an outside press. After a choice the
    // menu has already cleared its ring, so this cancel does nothing.
    if (onCancel)
        onCancel();
}

} // namespace vorlix
