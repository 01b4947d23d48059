/*
 * Paints the card as a rounded rectangle whose fill and one-pixel outline come from its palette:
 * nearly opaque white in a light look, a faint white wash in a dark one.
 */
#include "app/settings/SettingsCard.h"

#include "app/settings/SettingsRow.h"

#include <QPainter>
#include <QPainterPath>

namespace vorlix {

namespace {

// Lightness runs from 0 to 255, so a window colour below the middle counts as dark.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

} // namespace

SettingsCard::Look SettingsCard::look() const
{
    const QColor separatorColor = palette().color(QPalette::Mid);
    if (isDark(palette()))
        return {withAlpha(Qt::white, 0.05), withAlpha(separatorColor, 0.6)};
    return {withAlpha(Qt::white, 0.75), withAlpha(separatorColor, 0.35)};
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset half a pixel so the outline's line is not cut off at the widget's edge; corners have a
    // radius of 10.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const Look colors = look();
    painter.fillPath(path, colors.fill);
    painter.setPen(QPen(colors.stroke, 1));
    painter.drawPath(path);
}

} // namespace vorlix
