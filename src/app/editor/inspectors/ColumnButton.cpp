/*
 * Draws and drives a property-column button. Enter, leave, press and release set the hover and
 * pressed flags and repaint. A release inside the button runs onPress. A move with the left button
 * held after a recorded press asks dragData and, when it gives data, starts an ImageDrag from the
 * gesture's start point. Painting draws the rounded background, then the symbol tinted in the
 * window-text colour, then the caption in titleRect with titleFont.
 */
#include "app/editor/inspectors/ColumnButton.h"

#include "app/support/SystemFont.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vorlix {
namespace {

// The drawn pictures fill about two thirds of their square, so they are drawn at 24 to
// show at the symbols' 17 points.
constexpr int iconSide = 24;

} // namespace

ColumnButton::ColumnButton(Picture picture, const QString& title, const QString& toolTip, QWidget* parent)
    : QWidget(parent), m_icon(pictureIcon(picture, iconSide)), m_title(title)
{
    setFixedSize(buttonSize);
    setToolTip(toolTip);
    setAccessibleName(title);
    setAttribute(Qt::WA_Hover);
}

void ColumnButton::enterEvent(QEnterEvent*)
{
    m_isHovered = true;
    update();
}

void ColumnButton::leaveEvent(QEvent*)
{
    m_isHovered = false;
    update();
}

void ColumnButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_isPressed = true;
    update();
    // Records the press point, from which a later move starts the drag.
    m_gesture.press(event->position().toPoint());
}

void ColumnButton::mouseMoveEvent(QMouseEvent* event)
{
    // Without dragData, or without a recorded press, a move does nothing and the button acts as a
    // plain button.
    if (!(event->buttons() & Qt::LeftButton) || !dragData || !m_gesture.down)
        return;
    // The pressed look goes as soon as the pointer moves. When there is no data yet, the gesture
    // stays down, so a later move tries again.
    m_isPressed = false;
    update();
    const std::optional<std::pair<QByteArray, QString>> data = dragData();
    if (!data)
        return;
    // The drag starts from the press point, not from where the move was noticed.
    const std::optional<QPoint> start = m_gesture.takeDragStart();
    ImageDrag::begin(this, *start, data->first, data->second);
}

void ColumnButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_isPressed = false;
    update();
    m_gesture.release();
    // A release outside the button cancels the click.
    if (rect().contains(event->position().toPoint()) && onPress)
        onPress();
}

void ColumnButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // A disabled button never shows the hover or pressed background. Pressed is darker: alpha 0.18
    // against 0.1.
    if (enabled && (m_isPressed || m_isHovered)) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(background, QColor::fromRgbF(0.5f, 0.5f, 0.5f, m_isPressed ? 0.18f : 0.1f));
    }

    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(enabled ? 1.0f : 0.3f);
    if (!m_icon.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Rendered at the screen's pixel ratio, so the symbol stays sharp.
        QPixmap picture = m_icon.pixmap(QSize(iconSide, iconSide), ratio);
        {
            QPainter tinting(&picture);
            // SourceAtop paints only where the icon already has pixels, keeping their alpha. The
            // symbol becomes a silhouette in the tint.
            tinting.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            tinting.fillRect(QRectF(QPointF(0, 0), QSizeF(picture.size()) / ratio), tint);
        }
        const QSizeF side = QSizeF(picture.size()) / picture.devicePixelRatio();
        // Centred horizontally and within a 20-point band that starts 4 points down. A 24-point
        // pixmap gives y = (20 − 24) / 2 + 4 = 2.
        painter.drawPixmap(QPointF((width() - side.width()) / 2, (20 - side.height()) / 2 + 4), picture);
    }

    painter.setFont(titleFont());
    QColor text = palette().color(QPalette::WindowText);
    text.setAlphaF(enabled ? 0.85f : 0.3f);
    painter.setPen(text);
    // The caption area starts at y = 27, which leaves 15 points of the 42-point height.
    painter.drawText(titleRect(), Qt::AlignHCenter | Qt::AlignTop, m_title);
}

QRectF ColumnButton::titleRect() const { return QRectF(0, 27, width(), height() - 27); }

QFont ColumnButton::titleFont() const { return withPixelSize(font(), titlePixelSize); }

} // namespace vorlix
