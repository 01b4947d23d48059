/*
 * Paints one screen of the selection overlay from a SelectionViewState, and works out which part
 * of the screen must be repainted when one state replaces another. paintSelection makes one
 * SelectionPaint per repaint, which rounds each dirty rectangle out to whole points, clips it to
 * the screen and draws the layers in a fixed order: frozen picture, veil with its cut-out,
 * candidate windows, selection frame and size label, loupe, hint. changedRegion repaints the whole
 * screen when anything sameScreen compares differs, and otherwise joins the selection, loupe,
 * window and hint changes. The change functions use the same footprint helpers and the same
 * `bleed` margin as the painting, so that every painted pixel that changes falls inside the
 * reported region.
 */
#include "app/capture/SelectionPainter.h"

#include "app/support/AccentColor.h"
#include "app/support/AppConfig.h"
#include "app/support/TabularDigits.h"
#include "app/support/TextPill.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Equals sampleSide × blockSide: 17 blocks of 5 points fill the 85-point disc exactly.
constexpr double loupeSide = 85;
constexpr double loupeGap = 26;   // between the pointer and the loupe
constexpr double loupeMargin = 4; // kept free at the screen's right and bottom edges
constexpr double blockSide = 5;   // one picture pixel in the loupe
// Odd, so one block sits in the middle: index 17 / 2 = 8, which drawLoupePixels and drawLoupeCross
// both rely on.
constexpr int sampleSide = 17;    // picture pixels across the loupe
constexpr double shadowBlur = 10; // the loupe's shadow, as a blur radius
constexpr double shadowDrop = 3;  // and how far it falls below the loupe
constexpr double windowRadius = 10;
constexpr double labelGap = 6;
constexpr double hintTop = 40;
// How far antialiasing and rounding may reach beyond a shape's outline.
constexpr double bleed = 2;

// Works on its own copy of the colour; only the alpha changes.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor black(double alpha) { return withAlpha(Qt::black, alpha); }
QColor white(double alpha) { return withAlpha(Qt::white, alpha); }
// Reads the palette's highlight colour again at each call.
QColor systemAccent(double alpha) { return withAlpha(QGuiApplication::palette().color(QPalette::Highlight), alpha); }
QColor appAccent(double alpha) { return withAlpha(vorlixAccent(), alpha); }

QColor pillFill() { return black(0.75); }

QFont sized(QFont font, int pixelSize, QFont::Weight weight)
{
    font.setPixelSize(pixelSize); // the overlay's points are logical pixels
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Numbers that change while the pointer moves must not make their pill twitch.
QFont numberFont(int pixelSize, QFont::Weight weight)
{
    return withTabularDigits(sized(QGuiApplication::font(), pixelSize, weight));
}

TextPill sizeLabelPill(const QString& text)
{
    return TextPill::make(text, numberFont(11, QFont::Medium), Qt::white, {6, 3}, pillFill(), 4.0);
}

TextPill coordinatesPill(QPointF mouse, double scale)
{
    return TextPill::make(loupeCoordinatesText(mouse, scale), numberFont(11, QFont::DemiBold), Qt::white, {8, 2.5},
                          pillFill());
}

TextPill hintPill(const QString& text)
{
    return TextPill::make(text, sized(QGuiApplication::font(), 13, QFont::Medium), Qt::white, {14, 7}, pillFill(), 9.0);
}

// The same pill and origin that drawSelectionFrame paints, so the changed region matches the
// painted label.
QRectF labelRect(const QRectF& selection, const SelectionViewState& state)
{
    const TextPill pill = sizeLabelPill(sizeLabelText(selection, state.scale));
    return {labelOrigin(selection, pill.size, state.size), pill.size};
}

// Centred under the loupe, labelGap below its bottom edge.
QPointF coordinatesOrigin(const QRectF& loupe, QSizeF pillSize)
{
    return {loupe.center().x() - pillSize.width() / 2, loupe.bottom() + labelGap};
}

// Centred horizontally, hintTop points below the top edge: on a 1440-point screen a 400-point pill
// starts at x = 520.
QPointF hintOrigin(QSizeF pillSize, QSizeF bounds) { return {bounds.width() / 2 - pillSize.width() / 2, hintTop}; }

// Everything the loupe paints, its shadow and coordinates included.
QRectF loupeFootprint(QPointF mouse, QSizeF bounds, double scale)
{
    // Covers drawLoupeShadow's disc, whose radius reaches 1.5 × shadowBlur = 15 points past the
    // loupe and whose centre lies shadowDrop = 3 points lower.
    const QRectF loupe = loupeRect(mouse, bounds);
    const QRectF shadow =
        loupe.adjusted(-1.5 * shadowBlur, -1.5 * shadowBlur, 1.5 * shadowBlur, 1.5 * shadowBlur + shadowDrop);
    const TextPill pill = coordinatesPill(mouse, scale);
    return shadow | QRectF(coordinatesOrigin(loupe, pill.size), pill.size);
}

QRectF grown(const QRectF& r, double by) { return r.adjusted(-by, -by, by, by); }

// The smallest rectangle of whole points that contains `r`.
QRect roundedOut(const QRectF& r) { return r.toAlignedRect(); }

// The largest rectangle of whole points inside `r`.
QRect roundedIn(const QRectF& r)
{
    // Example: (0.5, 0.5, 10 × 10) gives left and top 1 and right and bottom 10, so 9 × 9.
    // Anything thinner than a whole point gives an empty rectangle.
    const int left = int(std::ceil(r.left()));
    const int top = int(std::ceil(r.top()));
    const int right = int(std::floor(r.right()));
    const int bottom = int(std::floor(r.bottom()));
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

bool sameRect(const std::optional<QRectF>& a, const std::optional<QRectF>& b)
{
    if (!a || !b)
        return !a && !b;
    // Compared exactly, field by field, unlike QRectF's fuzzy equality, so even a tiny move counts
    // as a change.
    return a->x() == b->x() && a->y() == b->y() && a->width() == b->width() && a->height() == b->height();
}

bool sameWindow(const std::optional<CandidateWindow>& a, const std::optional<CandidateWindow>& b)
{
    if (!a || !b)
        return !a && !b;
    // A window is the same only when both its id and its rectangle are unchanged.
    return a->id == b->id && sameRect(a->rect, b->rect);
}

// ---- Layers ---------------------------------------------------------------------------

// The pixels of `rect` of `image`, without copying them: painting a part of a large
// picture must not touch (or convert) the rest of it.
QImage pixelsOf(const QImage& image, const QRect& rect)
{
    // Clipped to the picture. An empty result is a null image, which drawImage paints as nothing.
    const QRect inside = rect & image.rect();
    if (inside.isEmpty())
        return {};
    // At depths below a byte a pixel has no byte address of its own, so these pictures are copied
    // instead.
    if (image.depth() % 8 != 0)
        return image.copy(inside);
    // The offsets are widened to qsizetype so that large pictures do not overflow int.
    const uchar* first =
        image.constBits() + qsizetype(inside.y()) * image.bytesPerLine() + qsizetype(inside.x()) * (image.depth() / 8);
    // The result reads `image`'s memory with the same stride, so it must not outlive `image` or be
    // used after `image` changes.
    return QImage(first, inside.width(), inside.height(), image.bytesPerLine(), image.format());
}

void drawFrozen(QPainter& painter, const SelectionViewState& state, const QRectF& area)
{
    painter.save();
    // With no frozen picture the area is cleared to full transparency. Source mode is needed
    // because drawing transparency with source-over would leave the old pixels.
    if (state.frozen.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
    } else {
        // An opaque picture covers what was there either way, and source-over blits faster.
        if (state.frozen.hasAlphaChannel())
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Picture pixels per point. Example: a 2880-pixel picture on a 1440-point screen gives 2,
        // so the area (10.5, 0, 5 × 5) reads source pixels (21, 0, 10 × 10).
        const double sx = state.frozen.width() / state.size.width();
        const double sy = state.frozen.height() / state.size.height();
        const QRectF source(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy);
        // Rounded out to whole picture pixels and clipped to the picture.
        const QRect pixels = source.toAlignedRect() & state.frozen.rect();
        const QImage part = pixelsOf(state.frozen, pixels);
        // Where the whole picture's pixels would land, so every part lines up with the rest.
        const QRectF target(pixels.x() / sx, pixels.y() / sy, pixels.width() / sx, pixels.height() / sy);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, part);
    }
    painter.restore();
}

bool onWholePixels(const QRectF& r, double scale)
{
    for (double edge : {r.left(), r.top(), r.right(), r.bottom()}) {
        // Exact test. At scale 2 an edge at 10.5 lands on pixel 21, but at scale 1.5 it lands on
        // 15.75 and the edge needs smoothing.
        if (edge * scale != std::round(edge * scale))
            return false;
    }
    return true;
}

void drawVeil(QPainter& painter, const SelectionViewState& state, const std::optional<QRectF>& selection,
              const QRectF& area)
{
    const QColor veil = black(veilOpacity);
    // With no selection, or none over this area, the whole area is veiled.
    if (!selection || !selection->intersects(area)) {
        painter.fillRect(area, veil);
        return;
    }
    if (onWholePixels(*selection, state.scale)) {
        // The area around the cut-out in up to four plain rectangles: no edge to smooth.
        const QRectF cut = *selection & area;
        // Top and bottom bands span the area's full width; the side pieces span only the cut's
        // height. `cut` lies inside `area`, so a piece is empty only where the cut touches the
        // area's edge, and empty pieces are skipped.
        const std::array<QRectF, 4> around{
            QRectF(area.left(), area.top(), area.width(), cut.top() - area.top()),
            QRectF(area.left(), cut.bottom(), area.width(), area.bottom() - cut.bottom()),
            QRectF(area.left(), cut.top(), cut.left() - area.left(), cut.height()),
            QRectF(cut.right(), cut.top(), area.right() - cut.right(), cut.height()),
        };
        for (const QRectF& piece : around) {
            if (!piece.isEmpty())
                painter.fillRect(piece, veil);
        }
        return;
    }
    // Edges between pixels are smoothed. The outline stays within a point of the area, so
    // that rasterising it costs what the area does; the extra edges lie outside the area.
    const QRectF outer = grown(area, 1);
    // The odd-even rule leaves the selection as a hole in the outer rectangle. Because the outer
    // rectangle is one point larger than the area, its own smoothed edges fall outside the clip.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(outer);
    path.addRect(*selection & outer);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, veil);
    painter.restore();
}

void drawWindow(QPainter& painter, const QRectF& rect, const QColor& fill, double lineWidth)
{
    QPainterPath path;
    path.addRoundedRect(rect, windowRadius, windowRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.strokePath(path, QPen(systemAccent(1), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.restore();
}

// The 3-point accent line is centred on the outline, so 1.5 points of it fall outside the
// rectangle, and `bleed` adds room for smoothing.
QRectF windowFootprint(const QRectF& rect) { return grown(rect, 1.5 + bleed); }

void drawWindows(QPainter& painter, const SelectionViewState& state, const QRectF& area)
{
    // Chosen windows are drawn first with a stronger fill and a 3-point line. The hovered window
    // is drawn over them, even when it is also chosen.
    for (const CandidateWindow& window : state.windows) {
        if (state.chosen.contains(window.id) && windowFootprint(window.rect).intersects(area))
            drawWindow(painter, window.rect, systemAccent(0.28), 3);
    }
    if (const std::optional<CandidateWindow> hovered = state.hoveredWindow();
        hovered && windowFootprint(hovered->rect).intersects(area))
        drawWindow(painter, hovered->rect, systemAccent(0.16), 2);
}

void strokeRect(QPainter& painter, const QRectF& rect, const QColor& color, double width)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
}

void drawSelectionFrame(QPainter& painter, const SelectionViewState& state, const QRectF& selection, const QRectF& area)
{
    // A band of one point just outside the selected pixels, so the frame never covers
    // what is captured.
    const QRectF outer = grown(selection, 1);
    if (grown(outer, bleed).intersects(area)) {
        // Both rectangles must lie on whole pixels: `selection` for the inner edge of the band,
        // `outer` for its outer edge.
        if (onWholePixels(selection, state.scale) && onWholePixels(outer, state.scale)) {
            // Four plain rectangles: far cheaper than stroking a large outline for a small area.
            painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), 1), Qt::white);
            painter.fillRect(QRectF(outer.left(), selection.bottom(), outer.width(), 1), Qt::white);
            painter.fillRect(QRectF(outer.left(), selection.top(), 1, selection.height()), Qt::white);
            painter.fillRect(QRectF(selection.right(), selection.top(), 1, selection.height()), Qt::white);
        } else {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            // A 1-point line centred half a point outside the selection covers the same band as
            // the fills above.
            strokeRect(painter, grown(selection, 0.5), white(1), 1);
            painter.restore();
        }
    }
    // The label is tested against the area on its own, since it can lie far from the frame.
    const TextPill label = sizeLabelPill(sizeLabelText(selection, state.scale));
    const QPointF origin = labelOrigin(selection, label.size, state.size);
    if (grown(QRectF(origin, label.size), bleed).intersects(area))
        label.draw(painter, origin);
}

void drawLoupeShadow(QPainter& painter, const QRectF& loupe)
{
    // The disc blurred: its edge fades as a Gaussian of deviation blur / 2.
    const double radius = loupe.width() / 2;
    const double sigma = shadowBlur / 2;
    // For the 85-point loupe the radius is 42.5 and the shadow reaches 57.5.
    const double outer = radius + 1.5 * shadowBlur;
    QRadialGradient gradient(loupe.center() + QPointF(0, shadowDrop), outer);
    gradient.setColorAt(0, black(0.45));
    // Stops every 1.25 points from 15 points inside the edge to the shadow's outer limit, 25 stops
    // for this loupe. At distance −15, which is three deviations of 5, the coverage is almost 1.
    // At the edge it is 0.5, which gives an alpha of 0.225.
    for (double r = radius - 1.5 * shadowBlur; r <= outer; r += 1.25) {
        const double distance = r - radius;
        const double coverage = 0.5 * std::erfc(distance / (sigma * std::sqrt(2.0)));
        // Positions are fractions of the outer radius. r stays between 27.5 and 57.5, so the clamp
        // changes nothing for this loupe.
        gradient.setColorAt(std::clamp(r / outer, 0.0, 1.0), black(0.45 * coverage));
    }
    gradient.setColorAt(1, black(0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(loupe.center() + QPointF(0, shadowDrop), outer, outer);
}

void drawLoupePixels(QPainter& painter, const QImage& frozen, QPointF mouse, double scale, const QRectF& loupe)
{
    // The picture pixel under the pointer, moved back by 8 so that it lands in the middle block.
    // Example: mouse x 100.7 at scale 2 gives 201 − 8 = 193.
    const int px = int(std::trunc(mouse.x() * scale)) - sampleSide / 2;
    const int py = int(std::trunc(mouse.y() * scale)) - sampleSide / 2;
    // Near the picture's edges the sample is cut short. The destination is moved by the number of
    // missing samples so each block stays in place: px = −3 starts the drawing 15 points to the
    // right.
    const QRect visible = QRect(px, py, sampleSide, sampleSide) & frozen.rect();
    if (visible.isEmpty())
        return;
    const QRectF destination(loupe.left() + (visible.left() - px) * blockSide,
                             loupe.top() + (visible.top() - py) * blockSide, visible.width() * blockSide,
                             visible.height() * blockSide);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Each picture pixel is stretched to a 5-point block without smoothing, so the blocks keep
    // hard edges.
    painter.drawImage(destination, pixelsOf(frozen, visible));
    painter.restore();
}

// Thin lines are filled as rectangles: one fill of many small rectangles costs far less
// than stroking each line.
void addLine(QPainterPath& path, QPointF from, QPointF to, double width)
{
    // Only vertical lines (equal x) and horizontal lines are handled, and the width is centred
    // across the line.
    const double half = width / 2;
    if (from.x() == to.x())
        path.addRect(QRectF(from.x() - half, from.y(), width, to.y() - from.y()));
    else
        path.addRect(QRectF(from.x(), from.y() - half, to.x() - from.x(), width));
}

// The outline of `rect` stroked with `width`, centred on its edges.
void addOutline(QPainterPath& path, const QRectF& rect, double width)
{
    // Outer and inner rectangles; the callers' odd-even fill leaves only the band between them.
    path.addRect(grown(rect, width / 2));
    path.addRect(grown(rect, -width / 2));
}

void drawLoupeGrid(QPainter& painter, const QRectF& loupe)
{
    QPainterPath grid;
    // Winding fill, so where a vertical and a horizontal line cross the overlap stays filled. An
    // odd-even fill would punch a hole at every crossing.
    grid.setFillRule(Qt::WindingFill);
    // Sixteen inner lines each way, one on each border between blocks.
    for (int i = 1; i < sampleSide; ++i) {
        const double x = loupe.left() + blockSide * i;
        const double y = loupe.top() + blockSide * i;
        addLine(grid, {x, loupe.top()}, {x, loupe.bottom()}, 0.5);
        addLine(grid, {loupe.left(), y}, {loupe.right(), y}, 0.5);
    }
    painter.fillPath(grid, black(0.12));
}

// Arms lead towards the block of the pixel under the pointer and stop short of it.
void drawLoupeCross(QPainter& painter, const QRectF& loupe)
{
    const double stop = 2.5;
    // The block at index 8, where drawLoupePixels puts the pointer's pixel.
    const QRectF centre(loupe.left() + 8 * blockSide, loupe.top() + 8 * blockSide, blockSide, blockSide);
    // Each arm is a block wide and runs from the loupe's edge to 2.5 points short of the centre
    // block.
    const std::array<QRectF, 4> arms{
        QRectF(loupe.left(), centre.top(), centre.left() - stop - loupe.left(), blockSide),
        QRectF(centre.right() + stop, centre.top(), loupe.right() - centre.right() - stop, blockSide),
        QRectF(centre.left(), loupe.top(), blockSide, centre.top() - stop - loupe.top()),
        QRectF(centre.left(), centre.bottom() + stop, blockSide, loupe.bottom() - centre.bottom() - stop),
    };
    QPainterPath armFill;
    QPainterPath lines;
    for (const QRectF& arm : arms) {
        armFill.addRect(arm);
        // An arm taller than it is wide is vertical and gets a vertical line down its middle.
        if (arm.width() <= arm.height())
            addLine(lines, {arm.center().x(), arm.top()}, {arm.center().x(), arm.bottom()}, 1);
        else
            addLine(lines, {arm.left(), arm.center().y()}, {arm.right(), arm.center().y()}, 1);
    }
    // A faint band first, then the strong 1-point line over it.
    painter.fillPath(armFill, appAccent(0.22));
    painter.fillPath(lines, appAccent(0.9));
    QPainterPath outer;
    outer.setFillRule(Qt::OddEvenFill);
    // A black band from 0.5 to 1.5 points outside the centre block, right next to the white band
    // that runs half a point either side of its edge.
    addOutline(outer, grown(centre, 1), 1);
    painter.fillPath(outer, black(0.8));
    QPainterPath inner;
    inner.setFillRule(Qt::OddEvenFill);
    addOutline(inner, centre, 1);
    painter.fillPath(inner, white(1));
}

// The inside of the loupe, drawn apart on a small picture so that the disc's edge is
// smooth and the screen's painter needs no clip of its own.
QImage loupeInside(const SelectionViewState& state, QPointF mouse)
{
    // Sized in device pixels and rounded up, with the device pixel ratio set so the painter works
    // in points. Example: 85 × 1.5 = 127.5 gives 128.
    const int side = int(std::ceil(loupeSide * state.scale));
    QImage inside(side, side, QImage::Format_ARGB32_Premultiplied);
    inside.setDevicePixelRatio(state.scale);
    inside.fill(Qt::transparent);
    const QRectF loupe(0, 0, loupeSide, loupeSide);
    QPainter painter(&inside);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The opaque disc acts as a mask. With SourceAtop, each later layer lands only where the disc
    // is and keeps the disc's alpha. Any part of the disc with no picture pixels stays black.
    painter.drawEllipse(loupe);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    drawLoupePixels(painter, state.frozen, mouse, state.scale, loupe);
    drawLoupeGrid(painter, loupe);
    drawLoupeCross(painter, loupe);
    return inside;
}

void drawLoupe(QPainter& painter, const SelectionViewState& state, QPointF mouse, const QImage& inside)
{
    // On whole device pixels, so the picture of the inside is copied, never resampled.
    const QRectF exact = loupeRect(mouse, state.size);
    // Only the top-left corner is snapped to a device pixel; the size is kept. The result can
    // differ from loupeRect by less than half a pixel, which `bleed` covers in the change regions.
    const QRectF loupe(QPointF(std::round(exact.x() * state.scale), std::round(exact.y() * state.scale)) / state.scale,
                       exact.size());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawLoupeShadow(painter, loupe);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Placed at a point, so the picture is drawn at its logical size given by its device pixel
    // ratio.
    painter.drawImage(loupe.topLeft(), inside);

    painter.setBrush(Qt::NoBrush);
    // A 3-point white ring just inside the disc's edge, then a thin dark ring just outside it.
    painter.setPen(QPen(white(1), 3));
    painter.drawEllipse(grown(loupe, -1.5));
    painter.setPen(QPen(black(0.35), 1));
    painter.drawEllipse(grown(loupe, 0.5));
    painter.restore();

    const TextPill pill = coordinatesPill(mouse, state.scale);
    pill.draw(painter, coordinatesOrigin(loupe, pill.size));
}

void drawHint(QPainter& painter, const SelectionViewState& state, const QRectF& area)
{
    const QString text = hintText(state);
    // Area mode and any mode without a text draw no hint.
    if (text.isEmpty())
        return;
    const TextPill pill = hintPill(text);
    const QPointF origin = hintOrigin(pill.size, state.size);
    if (grown(QRectF(origin, pill.size), bleed).intersects(area))
        pill.draw(painter, origin);
}

// One repaint of a state, over one or more areas: what every area needs is worked out
// once.
class SelectionPaint {
public:
    // Holds a reference to `state`, which must outlive this object. The selection is worked out
    // once for all areas.
    explicit SelectionPaint(const SelectionViewState& state) : m_state(state), m_selection(state.selection()) {}

    void paint(QPainter& painter, const QRectF& dirty)
    {
        // The dirty rectangle is rounded out to whole points and limited to the screen.
        const QRectF area = QRectF(roundedOut(dirty)) & m_state.bounds();
        if (area.isEmpty())
            return;
        painter.save();
        // Intersected with the painter's existing clip, so layers that draw whole shapes, such as
        // windows, the loupe and labels, touch only this area.
        painter.setClipRect(area, Qt::IntersectClip);
        drawFrozen(painter, m_state, area);
        drawVeil(painter, m_state, m_selection, area);
        drawWindows(painter, m_state, area);
        if (m_selection)
            drawSelectionFrame(painter, m_state, *m_selection, area);
        // Relies on `mouse` holding a value whenever showsLoupeNow is true.
        if (m_state.showsLoupeNow() &&
            grown(loupeFootprint(*m_state.mouse, m_state.size, m_state.scale), bleed).intersects(area)) {
            // Rendered for the first area that needs it and reused for the rest of the same
            // repaint.
            if (m_loupeInside.isNull())
                m_loupeInside = loupeInside(m_state, *m_state.mouse);
            drawLoupe(painter, m_state, *m_state.mouse, m_loupeInside);
        }
        drawHint(painter, m_state, area);
        painter.restore();
    }

private:
    // Referenced, not copied; see the constructor.
    const SelectionViewState& m_state;
    const std::optional<QRectF> m_selection;
    QImage m_loupeInside;
};

// ---- Changes --------------------------------------------------------------------------

QRegion region(const QRectF& r) { return QRegion(roundedOut(r)); }

// The frame, the veil's edge and the label of one selection.
QRegion selectionOutline(const SelectionViewState& state, const std::optional<QRectF>& selection)
{
    if (!selection)
        return {};
    // Runs from 1 + bleed points outside the selection to 1 point inside, rounded outwards and
    // inwards respectively. Example: (10, 10, 100 × 50) gives (7, 7, 106 × 56) minus (11, 11, 98 ×
    // 48).
    const QRegion ring = region(grown(*selection, 1 + bleed)) - QRegion(roundedIn(grown(*selection, -1)));
    return ring | region(grown(labelRect(*selection, state), bleed));
}

QRegion selectionChange(const SelectionViewState& before, const SelectionViewState& after)
{
    const std::optional<QRectF> old = before.selection();
    const std::optional<QRectF> now = after.selection();
    if (sameRect(old, now))
        return {};
    // Inside both rings a point is either wholly in a selection or wholly outside it.
    const QRegion oldInside = old ? region(*old) : QRegion();
    const QRegion nowInside = now ? region(*now) : QRegion();
    return (oldInside ^ nowInside) | selectionOutline(before, old) | selectionOutline(after, now);
}

QRegion loupeChange(const SelectionViewState& before, const SelectionViewState& after)
{
    const bool showedLoupe = before.showsLoupeNow();
    const bool showsLoupe = after.showsLoupeNow();
    // Nothing changes when the loupe stays hidden, or stays shown at exactly the same pointer
    // position. Its content depends otherwise only on what sameScreen already compares.
    if (showedLoupe == showsLoupe &&
        (!showsLoupe || (before.mouse->x() == after.mouse->x() && before.mouse->y() == after.mouse->y())))
        return {};
    QRegion changed;
    // The old footprint is repainted to erase the old loupe, and the new footprint to draw the new
    // one.
    if (showedLoupe)
        changed |= region(grown(loupeFootprint(*before.mouse, before.size, before.scale), bleed));
    if (showsLoupe)
        changed |= region(grown(loupeFootprint(*after.mouse, after.size, after.scale), bleed));
    return changed;
}

QRegion windowsChange(const SelectionViewState& before, const SelectionViewState& after)
{
    QRegion changed;
    // changedRegion calls this only after sameScreen, so both states have the same windows. A
    // window whose chosen state flipped is repainted.
    for (const CandidateWindow& window : after.windows) {
        if (before.chosen.contains(window.id) != after.chosen.contains(window.id))
            changed |= region(windowFootprint(window.rect));
    }
    const std::optional<CandidateWindow> oldHover = before.hoveredWindow();
    const std::optional<CandidateWindow> nowHover = after.hoveredWindow();
    // A change of hover repaints the old and the new hovered window.
    if (!sameWindow(oldHover, nowHover)) {
        if (oldHover)
            changed |= region(windowFootprint(oldHover->rect));
        if (nowHover)
            changed |= region(windowFootprint(nowHover->rect));
    }
    return changed;
}

QRegion hintChange(const SelectionViewState& before, const SelectionViewState& after)
{
    const QString old = hintText(before);
    const QString now = hintText(after);
    // The same text gives the same pill at the same place, since sameScreen has already matched
    // the screen sizes.
    if (old == now)
        return {};
    QRegion changed;
    // Each state is paired with its own text; an empty text painted nothing and is skipped.
    for (const auto& [state, text] : {std::pair{&before, old}, std::pair{&after, now}}) {
        if (text.isEmpty())
            continue;
        const TextPill pill = hintPill(text);
        changed |= region(grown(QRectF(hintOrigin(pill.size, state->size), pill.size), bleed));
    }
    return changed;
}

// What everything else rests on; a change here repaints the whole screen.
bool sameScreen(const SelectionViewState& before, const SelectionViewState& after)
{
    // The frozen picture is compared by cacheKey, so a different or modified picture counts as a
    // change even at the same size.
    return before.size == after.size && before.scale == after.scale && before.mode == after.mode &&
           before.windows == after.windows && before.frozen.cacheKey() == after.frozen.cacheKey();
}

} // namespace

QRectF loupeRect(QPointF mouse, QSizeF bounds)
{
    // Right of the pointer by loupeGap, or left of it when that would cross the right margin.
    // Example: on a 1440-point screen with the mouse at x 1350, 1376 + 85 > 1436, so x becomes
    // 1239. The left edge is not checked.
    double x = mouse.x() + loupeGap;
    if (x + loupeSide > bounds.width() - loupeMargin)
        x = mouse.x() - loupeGap - loupeSide;
    // Below the loupe goes its coordinates pill, so it needs another gap of room.
    double y = mouse.y() + loupeGap;
    if (y + loupeSide + loupeGap > bounds.height() - loupeMargin)
        y = mouse.y() - loupeGap - loupeSide - loupeGap;
    return {x, y, loupeSide, loupeSide};
}

QPointF labelOrigin(const QRectF& selection, QSizeF labelSize, QSizeF bounds)
{
    // Below the selection first, then above it if that runs off the bottom. If above runs off the
    // top, the label goes inside the selection, inset from its top-left corner.
    QPointF origin(selection.left(), selection.bottom() + labelGap);
    if (bounds.height() < origin.y() + labelSize.height())
        origin.setY(selection.top() - labelSize.height() - labelGap);
    if (origin.y() < 0)
        origin = selection.topLeft() + QPointF(labelGap, labelGap);
    // A label cut off at the right edge would show a wrong number.
    origin.setX(std::max(0.0, std::min(origin.x(), bounds.width() - labelSize.width())));
    return origin;
}

namespace {
// A length or place in points as whole pixels of the screen, fractions dropped.
QString pixels(double points, double scale) { return QString::number(std::int64_t(std::trunc(points * scale))); }
} // namespace

QString sizeLabelText(const QRectF& selection, double scale)
{
    // Width and height of the selection in screen pixels, as "W × H".
    return pixels(selection.width(), scale) + u" × "_s + pixels(selection.height(), scale);
}

QString loupeCoordinatesText(QPointF mouse, double scale)
{
    return pixels(mouse.x(), scale) + u" × "_s + pixels(mouse.y(), scale);
}

QString hintText(const SelectionViewState& state)
{
    // A refused pick replaces every mode's hint.
    if (state.refused)
        return u"Le finestre di "_s + AppConfig::name() + u" non si catturano: scegline un'altra · Esc annulla"_s;
    switch (state.mode.kind) {
    case SelectionMode::Kind::area:
        return {};
    case SelectionMode::Kind::window:
        return u"Clic su una finestra per catturarla · Maiusc+clic per sceglierne più di una, poi Invio · Esc annulla"_s;
    case SelectionMode::Kind::allInOne:
        // Where windows cannot be picked, the click part of the hint is left out.
        if (!state.picksWindows)
            return u"Trascina per un'area · F per lo schermo intero · Esc annulla"_s;
        return u"Trascina per un'area · clic su una finestra · F per lo schermo intero · Esc annulla"_s;
    case SelectionMode::Kind::fixed:
        if (state.mode.size.ratioOnly)
            return u"Trascina: l'area resta in proporzione "_s + state.mode.size.title() + u" · Esc annulla"_s;
        // The shooting hint appears only when the fixed size, placed at this screen's top-left
        // corner, yields a frame; otherwise the hint says the size is too large for this screen.
        if (state.mode.size.frame({0, 0}, state.scale, {state.size.width(), state.size.height()}))
            return u"Clic o Invio: scatta · Frecce: sposta di 1 pixel (Maiusc: 10) · Esc annulla"_s;
        return state.mode.size.title() + u" è più grande di questo schermo · Esc annulla"_s;
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

void paintSelection(QPainter& painter, const SelectionViewState& state, const QRectF& dirty)
{
    SelectionPaint(state).paint(painter, dirty);
}

void paintSelection(QPainter& painter, const SelectionViewState& state, const QRegion& dirty)
{
    // One SelectionPaint for every rectangle of the region, so the selection and the loupe's
    // inside are worked out once.
    SelectionPaint paint(state);
    for (const QRect& rect : dirty)
        paint.paint(painter, QRectF(rect));
}

QRegion changedRegion(const SelectionViewState& before, const SelectionViewState& after)
{
    // Both states' bounds, so the result stays on the screen either state covers.
    const QRegion screen = region(before.bounds()) | region(after.bounds());
    if (!sameScreen(before, after))
        return screen;
    const QRegion changed = selectionChange(before, after) | loupeChange(before, after) | windowsChange(before, after) |
                            hintChange(before, after);
    // Trims footprints, such as a loupe shadow or a window outline, that reach past the screen's
    // edges.
    return changed & screen;
}

} // namespace vorlix
