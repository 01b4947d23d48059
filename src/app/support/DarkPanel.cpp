/*
 * A frameless tool panel that stays on top and never takes focus. Its shape comes from a
 * rounded-rectangle mask, and it is painted in the same shape from its own dark palette. Buttons
 * made by `button` do not take focus either.
 */
#include "app/support/DarkPanel.h"

#include "app/support/SmallPushButton.h"

#include <QPainter>
#include <QPainterPath>

namespace vorlix {

DarkPanel::DarkPanel(QSize size, double cornerRadius, Qt::WindowFlags extraFlags)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           extraFlags),
      m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(size);
    // The mask cuts the corners so that only the rounded shape is part of the window; `paintEvent`
    // fills that same shape, antialiased.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));

    QPalette dark = palette();
    dark.setColor(QPalette::Window, plate);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::PlaceholderText, quietText);
    setPalette(dark);
}

QPushButton* DarkPanel::button(const QString& title)
{
    // Created without a parent: it belongs to whatever layout or widget the caller adds it to.
    auto* button = new SmallPushButton(title);
    // A click must not take the keyboard from the program the panel floats over.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void DarkPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // It paints with the palette's Window colour, so a colour changed through `setPalette` later
    // is used too.
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
}

} // namespace vorlix
