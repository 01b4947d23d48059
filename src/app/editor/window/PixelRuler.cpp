/*
 * A ruler strip along one edge of the canvas, horizontal or vertical, with a fixed thickness
 * across and a free length. m_scale supplies the tick positions, their levels and the
 * canvas-to-ruler mapping, and m_pointer holds the canvas coordinate under the pointer, if there
 * is one. setScale and setPointer store new values and repaint only on a change. Each paint fills
 * the background, draws the baseline, the ticks and their numbers, then the pointer's accent line
 * with its pill label.
 */
#include "app/editor/window/PixelRuler.h"

#include "app/editor/tools/EditorCommand.h"
#include "app/support/MenuItems.h"
#include "app/support/SystemFont.h"

#include "app/support/AccentColor.h"
#include "app/support/TextPill.h"

#include <QApplication>
#include <QPainter>

namespace vorlix {

namespace {

// Indexed directly by tick.level, so the scale must only return levels 0, 1 and 2; level 0 is the
// longest and the only one with a number.
constexpr std::array<int, 3> tickLengths{12, 7, 4};

} // namespace

PixelRuler::PixelRuler(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation)
{
    setToolTip(
        QStringLiteral("Righello in pixel: lo zero è l'angolo in alto a sinistra dell'immagine "
                       "(Vista ▸ %1, %2)")
            .arg(commandTitle(EditorCommand::toggleRulers), menuKeyText(commandKey(EditorCommand::toggleRulers))));
    // Only the thickness is fixed; the layout sets the length, which length() then reads back.
    if (orientation == Qt::Horizontal)
        setFixedHeight(thickness);
    else
        setFixedWidth(thickness);
}

QFont PixelRuler::markFont() { return systemFont(9, QFont::DemiBold); }

void PixelRuler::setScale(const PixelRulerScale& scale)
{
    // std::exchange stores the new scale and returns the old one, so setting an equal scale
    // repeatedly causes no repaint.
    if (std::exchange(m_scale, scale) != scale)
        update();
}

void PixelRuler::setPointer(std::optional<double> canvasCoordinate)
{
    // An empty coordinate removes the mark; drawMark and markText both return early on it.
    if (std::exchange(m_pointer, canvasCoordinate) != canvasCoordinate)
        update();
}

std::optional<QString> PixelRuler::markText() const
{
    if (!m_pointer)
        return std::nullopt;
    return m_scale.markText(*m_pointer);
}

QSize PixelRuler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(200, thickness) : QSize(thickness, 200);
}

double PixelRuler::length() const { return m_orientation == Qt::Horizontal ? width() : height(); }

void PixelRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The opaque window colour goes down first so the 10% accent tint over it gives the same shade
    // whatever lies behind the widget.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor tint = vorlixAccent();
    tint.setAlphaF(0.1);
    painter.fillRect(rect(), tint);
    drawTicks(painter);
    drawMark(painter);
}

// Ticks hang from the edge next to the canvas; labels sit beside the labelled ticks.
void PixelRuler::drawTicks(QPainter& painter) const
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double across = horizontal ? height() : width();
    QColor ink = palette().color(QPalette::WindowText);
    painter.setPen(QPen(ink, 0));
    // A zero-width pen draws exactly one device pixel, and the -0.5 puts that pixel on the row or
    // column touching the canvas.
    if (horizontal)
        painter.drawLine(QPointF(0, across - 0.5), QPointF(width(), across - 0.5));
    else
        painter.drawLine(QPointF(across - 0.5, 0), QPointF(across - 0.5, height()));
    painter.setFont(systemFont(8));
    for (const RulerTick& tick : m_scale.ticks(length())) {
        // Snaps each tick to a pixel centre so the one-pixel line stays sharp; for example, 37.8
        // becomes 37.5.
        const double at = std::floor(tick.position) + 0.5;
        const double tickLength = tickLengths[std::size_t(tick.level)];
        if (horizontal)
            painter.drawLine(QPointF(at, across), QPointF(at, across - tickLength));
        else
            painter.drawLine(QPointF(across, at), QPointF(across - tickLength, at));
        if (tick.level != 0)
            continue;
        const QString label = QString::number(tick.pixel);
        if (horizontal) {
            painter.drawText(QPointF(at + 2, 9), label);
        } else {
            painter.save();
            // The translation and the -90° turn make the number read from bottom to top, starting
            // 2 above its tick, with its baseline 9 from the outer edge; save and restore keep the
            // next tick unrotated.
            painter.translate(9, at - 2);
            painter.rotate(-90);
            painter.drawText(QPointF(0, 0), label);
            painter.restore();
        }
    }
}

void PixelRuler::drawMark(QPainter& painter) const
{
    if (!m_pointer)
        return;
    const double at = m_scale.rulerPosition(*m_pointer);
    const QColor accent = vorlixAccent();
    const bool horizontal = m_orientation == Qt::Horizontal;
    if (horizontal)
        painter.fillRect(QRectF(at - 0.5, 0, 1, height()), accent);
    else
        painter.fillRect(QRectF(0, at - 0.5, width(), 1), accent);

    // The dereference cannot fail, because m_pointer was checked above. The pill has white text, 4
    // × 1 padding, an accent fill and a corner radius of 3.
    const TextPill pill = TextPill::make(*markText(), markFont(), Qt::white, QSizeF(4, 1), accent, 3.0);
    const double start = markLabelStart(at, pill.size.width(), length());
    if (horizontal) {
        pill.draw(painter, QPointF(start, (height() - pill.size.height()) / 2));
    } else {
        painter.save();
        // After the turn the pill's width runs upward from start + width back to start, so it
        // covers the same span along the ruler as in the horizontal case and is centred across it.
        painter.translate((width() - pill.size.height()) / 2, start + pill.size.width());
        painter.rotate(-90);
        pill.draw(painter, QPointF(0, 0));
        painter.restore();
    }
}

} // namespace vorlix
