/*
 * Paints the editor-only marks that lie over or around the rendered document, each public function
 * drawing with a painter that already maps canvas points to the device. Strokes, dash lengths,
 * handle sizes and gaps are given in screen points and divided by the magnification before use, so
 * they keep one size on screen at any zoom. Text labels go another way: badge builds a pill from
 * badgeFont, and drawPill maps only its anchor point through the painter, then draws in device
 * pixels. Each function saves and restores the painter, so callers can chain them in any order.
 */
#include "app/editor/canvas/CanvasOverlays.h"

#include "app/support/TabularDigits.h"
#include "app/support/TextPill.h"
#include "core/document/DocumentAnnotations.h"
#include "core/model/Overloaded.h"
#include "core/model/PanelGeometry.h"
#include "core/shapes/KindBehaviour.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace vorlix::CanvasOverlays {

using namespace Qt::StringLiterals;

namespace {

constexpr double handleRadius = 4.5;
constexpr double handleRim = 1.5;
constexpr double badgeFontSize = 11; // screen points
// Screen points between a point and its badge in drawBadgeBeside, in both directions.
constexpr double badgeGap = 8;

// Badges are drawn in screen points, so their font is sized in pixels of the viewport.
QFont badgeFont()
{
    QFont font;
    font.setPixelSize(int(badgeFontSize));
    font.setWeight(QFont::DemiBold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return withTabularDigits(font);
}

TextPill badge(const QString& text)
{
    // Adding 0.5 before the int conversion rounds to the nearest step: 0.75 × 255 = 191.25 gives
    // 191.
    return TextPill::make(text, badgeFont(), Qt::white, QSizeF(5, 2.5), QColor(0, 0, 0, int(0.75 * 255 + 0.5)), 4);
}

// The pill with its top-left corner at a canvas point, in the device's pixels.
void drawPill(QPainter& painter, const TextPill& pill, Point origin)
{
    // The anchor is mapped while the canvas transform is still set; the transform is then reset,
    // so the pill's pixel size ignores the zoom. restore brings the canvas transform back for
    // later marks.
    const QPointF device = painter.transform().map(QPointF(origin.x, origin.y));
    painter.save();
    painter.resetTransform();
    pill.draw(painter, device);
    painter.restore();
}

QColor withAlpha(QColor color, double alpha)
{
    // The alpha replaces the colour's own rather than scaling it, so a palette colour that was
    // already translucent ends up at exactly `alpha`.
    color.setAlphaF(float(alpha));
    return color;
}

QPen dashedPen(const QColor& color, double width, double dash, double gap)
{
    QPen pen(color, width);
    // With a flat cap a dash ends where the pattern says; a square cap would stretch every dash by
    // the pen width and shrink the gaps.
    pen.setCapStyle(Qt::FlatCap);
    // Qt measures dashes in pen widths.
    pen.setDashPattern({dash / width, gap / width});
    // Each stroke starts with a full dash at its first point.
    pen.setDashOffset(0);
    return pen;
}

void drawDot(QPainter& painter, Point centre, const QColor& fill, double magnification, const Colors& colors)
{
    const double r = handleRadius / magnification;
    painter.setPen(QPen(colors.accent, handleRim / magnification));
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(centre.x, centre.y), r, r);
}

} // namespace

Colors Colors::from(const QPalette& palette)
{
    // label and accent follow the palette, so they change with the system theme; the guide colour
    // is fixed and does not.
    return {palette.color(QPalette::WindowText), palette.color(QPalette::Highlight), QColor(0xFF, 0x2D, 0x55)};
}

void fillCheckerboard(QPainter& painter, const Rect& rect, const Rect& visible, double magnification,
                      const Colors& colors)
{
    const Rect area = rect.intersection(visible);
    // The negated comparison also rejects a NaN magnification, which `magnification <= 0` would
    // let through and then divide by.
    if (area.isNull() || !(magnification > 0))
        return;
    // One texel a cell: the light cells are those whose column and row add up to an even
    // number, counted from rect's top-left corner, and tiling keeps that phase anywhere.
    // A texture fill costs one pass however many cells a 5K canvas has.
    QImage tile(2, 2, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    // The 2×2 tile has its two diagonal texels light and the other two transparent, so the base
    // fill below shows through those.
    const QColor light = withAlpha(colors.label, 0.08);
    tile.setPixelColor(0, 0, light);
    tile.setPixelColor(1, 1, light);
    QBrush cells(tile);
    // Cells are 8 screen points: at 2× each is 4 canvas points. The brush transform scales one
    // texel to one cell and anchors the tiling at rect's corner rather than area's, so a partly
    // visible document still shows the same cells when only a strip is repainted.
    const double cell = 8 / magnification;
    cells.setTransform(QTransform::fromTranslate(rect.minX(), rect.minY()).scale(cell, cell));

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // sharp cell edges
    // The faint base covers the whole area first; the light cells are then 0.05 plus 0.08 over it,
    // the others 0.05 only.
    painter.fillRect(area.toQt(), withAlpha(colors.label, 0.05));
    painter.fillRect(area.toQt(), cells);
    painter.restore();
}

void drawWorkArea(QPainter& painter, const DocumentModel& shown, const Rect& bounds, const Rect& dirty,
                  double magnification, const Colors& colors)
{
    // Nothing is painted when the document's bounds miss the region being repainted.
    const Rect visible = bounds.intersection(dirty);
    if (visible.isNull())
        return;
    if (std::holds_alternative<TransparentBackground>(shown.background))
        fillCheckerboard(painter, bounds, visible, magnification, colors);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(withAlpha(colors.label, 0.35), 1 / magnification, 4 / magnification, 3 / magnification));
    // Half a screen pixel outwards puts the one-pixel border just outside the document's bounds
    // instead of straddling the edge: at 4× that is 0.125 canvas points.
    const double grow = 0.5 / magnification;
    painter.drawRect(bounds.insetBy(-grow, -grow).toQt());
    painter.restore();
}

void drawSelection(QPainter& painter, const DocumentModel& model, const std::set<QUuid>& selection,
                   bool textSessionRuns, double magnification, const Colors& colors)
{
    // With a text session running, zero or one selected annotation draws nothing; two or more draw
    // as usual.
    if (textSessionRuns && selection.size() < 2)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QUuid& id : selection) {
        const std::optional<CanvasShape> shape = canvasShape(model, id);
        // An id that no longer resolves to a shape is skipped rather than ending the loop.
        if (!shape)
            continue;
        const std::vector<HandlePosition> handles = shape->handles();
        // A single annotation with handles gets handle dots; several, or one without handles, each
        // get a dashed box grown by 2 screen points.
        if (selection.size() == 1 && !handles.empty()) {
            if (isRectangular(shape->kind)) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(withAlpha(colors.accent, 0.8), 1 / magnification));
                painter.drawRect(shape->rect().toQt());
            }
            // Bend handles are filled with the accent, every other handle white; drawDot rims both
            // in the accent.
            for (const auto& [handle, point] : handles)
                drawDot(painter, point, handle.kind == HandleKind::bend ? colors.accent : QColor(Qt::white),
                        magnification, colors);
        } else {
            const double grow = 2 / magnification;
            painter.setBrush(Qt::NoBrush);
            painter.setPen(dashedPen(colors.accent, 1 / magnification, 4 / magnification, 3 / magnification));
            painter.drawRect(shape->bounds().insetBy(-grow, -grow).toQt());
        }
    }
    painter.restore();
}

void drawPanelSelection(QPainter& painter, const DocumentModel& model, const std::vector<Guide>& guides,
                        const std::optional<QUuid>& selectedPanel, double magnification, const Colors& colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!guides.empty()) {
        // All guides go into one path so they are stroked in a single pass.
        QPainterPath path;
        for (const Guide& guide : guides) {
            path.moveTo(guide.from.x, guide.from.y);
            path.lineTo(guide.to.x, guide.to.y);
        }
        painter.strokePath(path, QPen(colors.guide, 1 / magnification));
    }
    if (selectedPanel) {
        // A selected id matching no panel draws no outline; the loop stops at the first match.
        for (const Panel& panel : model.panels) {
            if (panel.id != *selectedPanel)
                continue;
            const Rect shown = frame(panel);
            // Growing by 1 screen point, half the 2-point pen, puts the stroke just outside the
            // frame; the corner dots below still sit on the frame itself.
            const double grow = 1 / magnification;
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colors.accent, 2 / magnification));
            painter.drawRect(shown.insetBy(-grow, -grow).toQt());
            for (const Point corner : {Point{shown.minX(), shown.minY()}, Point{shown.maxX(), shown.minY()},
                                       Point{shown.maxX(), shown.maxY()}, Point{shown.minX(), shown.maxY()}})
                drawDot(painter, corner, Qt::white, magnification, colors);
            break;
        }
    }
    painter.restore();
}

void drawRegion(QPainter& painter, const Rect& rect, bool veiled, double magnification, const Colors& colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(colors.accent, 1.5 / magnification, 5 / magnification, 3 / magnification));
    painter.drawRect(rect.toQt());
    if (veiled)
        painter.fillRect(rect.toQt(), withAlpha(colors.accent, 0.08));
    painter.restore();
}

void drawMarquee(QPainter& painter, const drag::Marquee& marquee, double magnification, const Colors& colors)
{
    const QRectF rect = Rect::corner(marquee.start, marquee.current).toQt();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The translucent fill goes first and the solid outline over it, spanning the drag's start and
    // current points.
    painter.fillRect(rect, withAlpha(colors.accent, 0.12));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.accent, 1 / magnification));
    painter.drawRect(rect);
    painter.restore();
}

void drawCalloutPreview(QPainter& painter, const drag::PlacingCallout& callout, double magnification,
                        const Colors& colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(dashedPen(colors.accent, 1.5 / magnification, 4 / magnification, 3 / magnification));
    painter.drawLine(callout.tip.toQt(), callout.current.toQt());
    painter.restore();
}

Rect stripBand(const Rect& frame, Point start, Point current)
{
    // The larger movement decides the direction. Frame (0, 0, 100, 50), start (10, 10), current
    // (20, 30): dx 10 ≤ dy 20, so the band is (0, 10, 100, 20), the full width between the two y
    // values. Equal dx and dy also give a horizontal band.
    const double dx = std::abs(current.x - start.x);
    const double dy = std::abs(current.y - start.y);
    const Rect band = dx <= dy ? Rect(frame.minX(), std::min(start.y, current.y), frame.width(), dy)
                               : Rect(std::min(start.x, current.x), frame.minY(), dx, frame.height());
    // Clipping to the frame drops the part of a drag that runs past the panel; a band wholly
    // outside comes back null.
    return band.intersection(frame);
}

void drawStripPreview(QPainter& painter, const DocumentModel& model, const drag::CuttingStrip& strip,
                      double magnification)
{
    const std::optional<std::size_t> index = panelIndex(model, strip.panelID);
    // A strip whose panel is no longer in the model draws nothing.
    if (!index)
        return;
    const Rect shown = stripBand(frame(model.panels[*index]), strip.start, strip.current);
    if (shown.isNull())
        return;
    // A fixed colour, not taken from the palette, which is why this function takes no Colors.
    const QColor stripColor = QColor::fromRgbF(0.94f, 0.42f, 0.38f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(shown.toQt(), withAlpha(stripColor, 0.3));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(stripColor, 1.5 / magnification, 5 / magnification, 3 / magnification));
    painter.drawRect(shown.toQt());
    painter.restore();
}

void drawGesture(QPainter& painter, const DocumentModel& model, const Drag& drag, double magnification,
                 const Colors& colors)
{
    const double m = magnification;
    std::visit(
        Overloaded{
            [&](const drag::Marquee& marquee) { drawMarquee(painter, marquee, m, colors); },
            [&](const drag::SelectingCutOut& cutOut) {
                drawRegion(painter, Rect::corner(cutOut.start, cutOut.current), true, m, colors);
            },
            [&](const drag::PlacingCallout& callout) { drawCalloutPreview(painter, callout, m, colors); },
            [&](const drag::CuttingStrip& strip) { drawStripPreview(painter, model, strip, m); },
            // Their marks are the canvas's own (measurement, recognition region) or
            // the document as it changes.
            [](const OneOf<drag::None, drag::Pending, drag::Creating, drag::Sketching, drag::Moving, drag::Resizing,
                           drag::SelectingText, drag::MovingPanel, drag::ScalingPanel, drag::Measuring> auto&) {},
        },
        drag);
}

void drawPendingPicture(QPainter& painter, const PendingPicture& pending, const Rect& visible, double magnification,
                        const Colors& colors)
{
    const double m = magnification;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(colors.label, 0.08));
    // The veil covers the whole frame; the badge is centred on only the part of it that is
    // visible, so it stays on screen for a panel half scrolled away.
    painter.drawRect(pending.frame.toQt());
    painter.restore();
    const Rect shown = pending.frame.intersection(visible);
    if (shown.isNull())
        return;
    // Progress 0.374 shows as 37 %; no progress shows the unreadable message, and no bar follows.
    const QString text = pending.progress ? u"Apertura dell'immagine… %1 %"_s.arg(std::lround(*pending.progress * 100))
                                          : u"Impossibile leggere l'immagine."_s;
    const TextPill pill = badge(text);
    const Point centre{shown.midX(), shown.midY()};
    // The pill's size is in screen pixels, so it is divided by the magnification to centre it in
    // canvas points.
    drawPill(painter, pill, {centre.x - pill.size.width() / 2 / m, centre.y - pill.size.height() / 2 / m});
    if (!pending.progress)
        return;
    // The bar below the badge, in screen points.
    const QPointF device = painter.transform().map(QPointF(centre.x, centre.y));
    // The bar is laid out in device pixels: as wide as the pill, 4 high, 6 below its lower edge,
    // under the mapped centre.
    const QRectF bar(device.x() - pill.size.width() / 2, device.y() + pill.size.height() / 2 + 6, pill.size.width(), 4);
    painter.save();
    painter.resetTransform();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.3 * 255 + 0.5)));
    painter.drawRoundedRect(bar, 2, 2);
    painter.setBrush(colors.accent);
    // The track is painted first, then the filled part over it; clamping keeps a progress outside
    // 0...1 inside the track, so 1.2 fills it exactly.
    painter.drawRoundedRect(
        QRectF(bar.topLeft(), QSizeF(bar.width() * std::clamp(*pending.progress, 0.0, 1.0), bar.height())), 2, 2);
    painter.restore();
}

void drawBadge(QPainter& painter, const QString& text, Point at) { drawPill(painter, badge(text), at); }

void drawBadgeBeside(QPainter& painter, const QString& text, Point beside, const Rect& visible, double magnification)
{
    const double m = magnification;
    const TextPill pill = badge(text);
    const double width = pill.size.width() / m;
    const double height = pill.size.height() / m;
    const double gap = badgeGap / m;
    // The badge starts below and to the right; each axis flips separately when the pill would pass
    // visible's right or bottom edge. The left and top edges are not checked.
    Point origin{beside.x + gap, beside.y + gap};
    if (origin.x + width > visible.maxX())
        origin.x = beside.x - width - gap;
    if (origin.y + height > visible.maxY())
        origin.y = beside.y - height - gap;
    drawPill(painter, pill, origin);
}

} // namespace vorlix::CanvasOverlays
