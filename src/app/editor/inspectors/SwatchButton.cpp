/*
 * Draws a round colour swatch, ringed when selected, and reports left-button presses and double
 * clicks through the onPress and onEdit callbacks; a double click falls back to onPress when
 * onEdit is unset. Only when onEdit is set does a context menu appear, offering to edit the colour
 * or to write the standard palette straight into settings. drawDot is shared by the widget and by
 * image(), whose icon engine redraws the dot for every requested size instead of scaling a bitmap.
 * A fully transparent colour is drawn as a white dot crossed by a red line.
 */
#include "app/editor/inspectors/SwatchButton.h"

#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIconEngine>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace vorlix {

namespace {

QColor qColor(const RGBAColor& c)
{
    // fromRgbF takes components in 0…1, so RGBAColor is read as fractions.
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

QColor labelColor(const QWidget* widget)
{
    // With no widget, the application palette is used; drawDot does this so icons and swatches get
    // the same outline.
    return (widget ? widget->palette() : QGuiApplication::palette()).color(QPalette::WindowText);
}

// Draws the dot afresh for every size and pixel density asked.
class DotEngine final : public QIconEngine {
public:
    explicit DotEngine(const RGBAColor& color) : m_color(color) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // The one-pixel inset keeps the antialiased edge and outline inside the icon's rect.
        SwatchButton::drawDot(*painter, m_color, QRectF(rect).adjusted(1, 1, -1, -1));
    }
    QIconEngine* clone() const override { return new DotEngine(m_color); }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A new transparent pixmap of exactly the requested size, so the dot is drawn at that
        // size.
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return picture;
    }

private:
    RGBAColor m_color;
};

} // namespace

SwatchButton::SwatchButton(const RGBAColor& color, Settings& settings, QWidget* parent)
    : QWidget(parent), m_color(color), m_settings(settings)
{
    setFixedSize(side, side);
    setToolTip(color.hexString());
    setAccessibleName(QStringLiteral("Colore ") + color.hexString());
    setCursor(Qt::PointingHandCursor);
}

void SwatchButton::setSelected(bool selected)
{
    // Repaints only on an actual change.
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

void SwatchButton::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to QWidget's default handling; a press fires on press, not on release.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (onPress)
        onPress();
}

void SwatchButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (onEdit)
        onEdit();
    else if (onPress)
        onPress();
}

QMenu* SwatchButton::makeMenu()
{
    // Without onEdit there is no menu, and contextMenuEvent ignores the event so it passes on to
    // the parent.
    if (!onEdit)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Cambia colore…"), this, &SwatchButton::editColor);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Ripristina colori predefiniti"), this, &SwatchButton::resetPalette);
    return menu;
}

void SwatchButton::contextMenuEvent(QContextMenuEvent* event)
{
    // A choice may rebuild the palette's swatches, this one with them, before the menu's
    // loop returns: the menu is the swatch's child and goes with it, so only the guard
    // tells whether it is still there to delete. Nothing of the swatch is touched after.
    const QPointer<QMenu> menu = makeMenu();
    if (!menu) {
        event->ignore();
        return;
    }
    menu->exec(event->globalPos());
    // If the swatch was destroyed during exec, the guard is null and the delete does nothing.
    delete menu.data();
}

void SwatchButton::editColor()
{
    if (onEdit)
        onEdit();
}

void SwatchButton::resetPalette()
{
    // The palette's row posts the palette change.
    m_settings.set(setting::palette, Palette::standard());
}

void SwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // The 3-pixel inset leaves room for the selection ring, whose 1.5-pixel pen at a 0.75 inset
    // stays inside the bounds.
    drawDot(painter, m_color, bounds.adjusted(3, 3, -3, -3));
    if (m_isSelected) {
        painter.setPen(QPen(labelColor(this), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(bounds.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

void SwatchButton::drawDot(QPainter& painter, const RGBAColor& color, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = labelColor(nullptr);
    outline.setAlphaF(0.3f);
    // Only alpha exactly 0 gets the crossed dot; partly transparent colours are filled with their
    // own alpha.
    if (color.alpha != 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(qColor(color));
        painter.drawEllipse(rect);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(rect);
        painter.setPen(QPen(QColor(255, 59, 48), 1.5));
        painter.drawLine(QPointF(rect.left() + 0.2 * rect.width(), rect.top() + 0.2 * rect.height()),
                         QPointF(rect.right() - 0.2 * rect.width(), rect.bottom() - 0.2 * rect.height()));
    }
    // A 30 % text-colour outline over either fill keeps a dot visible when its colour matches the
    // background.
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect);
    painter.restore();
}

// The icon takes ownership of the engine.
QIcon SwatchButton::image(const RGBAColor& color) { return QIcon(new DotEngine(color)); }

} // namespace vorlix
