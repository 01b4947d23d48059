/*
 * Paints and drives the editor top bar's indicators: a symbol band over a centred caption, with
 * the press handled by a ClickOrWindowDrag. The base paintEvent lays out the two fixed rows and
 * hands the upper band to the virtual drawSymbol, which draws nothing here; ValueIndicator fills
 * it with its text and ColorIndicator with a swatch or a dash. Fonts are computed once at
 * construction and again through the virtual refreshFonts when a font change event arrives, so
 * painting only reads the cached fonts. setCaption and setValue repaint only when the text really
 * changed.
 */
#include "app/editor/window/BarIndicator.h"
#include "app/support/SystemFont.h"
#include "app/support/TabularDigits.h"

#include "core/shapes/QtConversions.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace vorlix {

namespace {

QColor withAlpha(QColor color, double factor)
{
    color.setAlphaF(color.alphaF() * factor);
    return color;
}

} // namespace

BarIndicator::BarIndicator(int width, const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    // The 40 pixels hold the 18-high symbol band starting at y 4 and the 16-high caption row
    // starting at y 26 that paintEvent draws.
    setFixedSize(width, 40);
}

void BarIndicator::setCaption(const QString& caption)
{
    // std::exchange stores the new caption and hands back the old one for the comparison, so
    // setting an equal caption costs no repaint.
    if (std::exchange(m_caption, caption) != caption)
        update();
}

QFont BarIndicator::captionFont() { return withTabularDigits(systemFont(9.5, QFont::Normal)); }

void BarIndicator::drawSymbol(QPainter&, const QRectF&) const {}

void BarIndicator::refreshFonts() { m_captionFont = captionFont(); }

void BarIndicator::changeEvent(QEvent* event)
{
    // Both the widget's own font change and an application-wide one rebuild the cached fonts; the
    // base class still sees the event afterwards.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        refreshFonts();
    QWidget::changeEvent(event);
}

void BarIndicator::mousePressEvent(QMouseEvent* event)
{
    // Only a left press is handed to m_press; other buttons leave it untouched.
    if (event->button() == Qt::LeftButton)
        m_press.press(event->scenePosition());
}

void BarIndicator::mouseMoveEvent(QMouseEvent* event)
{
    // Once m_press judges that the pointer has moved far enough from the press, the window is
    // dragged instead and the press will not fire.
    if (m_press.moveStartsWindowDrag(event->scenePosition()))
        ClickOrWindowDrag::startWindowDrag(this);
}

void BarIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    // onPress runs only for a left release that m_press lets fire, told whether the release point
    // lies inside the widget; an unset onPress is skipped.
    if (event->button() == Qt::LeftButton && m_press.releaseFires(rect().contains(event->position().toPoint())) &&
        onPress)
        onPress();
}

void BarIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSymbol(painter, QRectF(0, 4, width(), 18));
    const double captionWidth = QFontMetricsF(m_captionFont).horizontalAdvance(m_caption);
    painter.setFont(m_captionFont);
    painter.setPen(withAlpha(palette().color(QPalette::WindowText), 0.85));
    // The caption is centred by hand from its measured advance: a 100-wide indicator with a
    // 40-wide caption draws it from x 30. The extra pixel and TextDontClip keep a fractional
    // advance from cutting the last glyph.
    painter.drawText(QRectF((width() - captionWidth) / 2, 26, captionWidth + 1, 16),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, m_caption);
}

void ValueIndicator::setValue(const QString& value)
{
    if (std::exchange(m_value, value) != value)
        update();
}

QFont ValueIndicator::valueFont() { return withTabularDigits(systemFont(12, QFont::DemiBold)); }

void ValueIndicator::refreshFonts()
{
    BarIndicator::refreshFonts();
    m_valueFont = valueFont();
}

void ValueIndicator::drawSymbol(QPainter& painter, const QRectF& rect) const
{
    painter.setFont(m_valueFont);
    painter.setPen(palette().color(QPalette::WindowText));
    // The value gets 20 pixels more on each side and 4 above and below than the band, centred and
    // unclipped, so a value wider than the 18-high band still shows whole.
    painter.drawText(rect.adjusted(-20, -4, 20, 4), Qt::AlignCenter | Qt::TextDontClip, m_value);
}

void ColorIndicator::setColor(const std::optional<RGBAColor>& color)
{
    m_color = color;
    setCaption(color ? color->hexString() : QStringLiteral("Colore"));
    // setCaption repaints only when the caption text changes, so this update is what makes the
    // swatch follow a new m_color.
    update();
}

void ColorIndicator::drawSymbol(QPainter& painter, const QRectF& rect) const
{
    // An 18 by 18 square, centred horizontally at the top of the symbol band.
    const QRectF square(rect.center().x() - 9, rect.top(), 18, 18);
    QPainterPath path;
    if (m_color) {
        // Inset by half a pixel so the 1-pixel stroke falls on whole pixels inside the square.
        path.addRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.fillPath(path, toQColor(*m_color));
        painter.strokePath(path, QPen(withAlpha(palette().color(QPalette::WindowText), 0.3), 1));
    } else {
        // Without a colour, a 12 by 2 bar centred in the square, in the placeholder colour.
        path.addRoundedRect(QRectF(square.center().x() - 6, square.center().y() - 1, 12, 2), 1, 1);
        painter.fillPath(path, palette().color(QPalette::PlaceholderText));
    }
}

} // namespace vorlix
