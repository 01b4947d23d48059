/*
 * A toolbar button drawn by hand. Its size comes from toolButtonSize and depends on the label's
 * measured width. Presses count only inside hitRect, and anything outside is ignored so it reaches
 * the bar. m_press decides whether a press ends as a click, which calls onPress, or turns into a
 * window drag, which cancels the pressed look. Hover, pressed and active flags each repaint only
 * when they change.
 */
#include "app/editor/window/ToolButton.h"
#include "app/support/SystemFont.h"

#include "app/editor/window/ToolbarLayout.h"
#include "app/support/AccentColor.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace vorlix {

namespace {

// The icon's square, centred across the button, and the label's band below it, both measured from
// the top.
constexpr double iconSide = 24;
constexpr double iconTop = 4;
constexpr double labelTop = 30;
constexpr double labelHeight = 13;

QColor labelColor(const QWidget& widget)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    // Scales the palette's own alpha, so the label is slightly lighter than the icon.
    color.setAlphaF(color.alphaF() * 0.85);
    return color;
}

} // namespace

// m_icon is kept by reference, so the icon must outlive the button.
ToolButton::ToolButton(const Icon& icon, const QString& title, const QString& toolTip, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_title(title)
{
    setToolTip(toolTip);
    setAccessibleName(title);
    // Without mouse tracking, move events would arrive only while a button is held, and the hover
    // look would never appear.
    setMouseTracking(true);
    // Also gives the button its fixed size; a later setShowsLabel(false) shrinks it to 40 × 36.
    setShowsLabel(true);
}

QFont ToolButton::labelFont() { return systemFont(9.5); }

double ToolButton::labelWidth() const { return QFontMetricsF(labelFont()).horizontalAdvance(m_title); }

void ToolButton::setActive(bool active)
{
    if (std::exchange(m_active, active) != active)
        update();
}

void ToolButton::setShowsLabel(bool shows)
{
    m_showsLabel = shows;
    setFixedSize(sizeFor(shows));
    update();
}

// The label is measured even when it is hidden, since toolButtonSize ignores the width in that
// case.
QSize ToolButton::sizeFor(bool showsLabel) const { return toolButtonSize(showsLabel, labelWidth()).toSize(); }

QRectF ToolButton::hitRect() const
{
    QRectF hit((width() - iconSide) / 2, iconTop, iconSide, iconSide);
    if (m_showsLabel) {
        const double label = std::ceil(labelWidth());
        // For example, on a 42-wide button with a label 30.2 wide, the label band is 31 wide from
        // x 5.5, and the icon spans 9 to 33.
        hit |= QRectF((width() - label) / 2, labelTop, label, labelHeight);
    }
    // Grown by 4 on the left and right and 3 on the top and bottom, then clipped to the widget.
    return hit.adjusted(-4, -3, 4, 3) & QRectF(rect());
}

void ToolButton::setPressed(bool pressed)
{
    if (std::exchange(m_pressed, pressed) != pressed)
        update();
}

void ToolButton::updateHover(QPointF pos)
{
    const bool hovered = hitRect().contains(pos);
    if (std::exchange(m_hovered, hovered) != hovered)
        update();
}

void ToolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hitRect().contains(event->position())) {
        // An ignored press goes to the parent, so the bar can take presses in the gaps between
        // buttons.
        event->ignore();
        return;
    }
    m_press.press(event->scenePosition());
    setPressed(true);
}

void ToolButton::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position());
    // Once the pointer has moved far enough, the press becomes a window drag and loses its pressed
    // look.
    if (m_press.moveStartsWindowDrag(event->scenePosition())) {
        setPressed(false);
        ClickOrWindowDrag::startWindowDrag(this);
    }
}

void ToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setPressed(false);
    // The release counts anywhere in the whole button, not just inside hitRect; onPress may be
    // unset.
    if (m_press.releaseFires(rect().contains(event->position().toPoint())) && onPress)
        onPress();
}

void ToolButton::leaveEvent(QEvent*)
{
    if (std::exchange(m_hovered, false))
        update();
}

void ToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    // Active or pressed buttons get 15% grey, hovered ones 10%, and others no background.
    if (const double opacity = (m_active || m_pressed) ? 0.15 : m_hovered ? 0.1 : 0; opacity > 0) {
        QColor grey = QColor::fromRgbF(0.5, 0.5, 0.5);
        grey.setAlphaF(opacity);
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(background, grey);
    }
    m_icon.draw(painter, QRectF((w - iconSide) / 2, iconTop, iconSide, iconSide),
                palette().color(QPalette::WindowText));
    if (m_showsLabel) {
        painter.setFont(labelFont());
        painter.setPen(labelColor(*this));
        const double label = labelWidth();
        // One extra point of width and four of height, plus TextDontClip, keep the measured text's
        // last pixel and descenders from being cut off.
        painter.drawText(QRectF((w - label) / 2, labelTop, label + 1, labelHeight + 4),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, m_title);
    }
    if (m_active) {
        QPainterPath bar;
        // A 12 × 2 bar centred across the button, 3 above its bottom edge.
        bar.addRoundedRect(QRectF((w - 12) / 2, height() - 3, 12, 2), 1, 1);
        painter.fillPath(bar, vorlixAccent());
    }
}

} // namespace vorlix
