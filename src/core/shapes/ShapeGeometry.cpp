/*
 * Builds the drawn geometry of arrows, lines, lenses, length measures, numbers and callouts from a
 * shape's points and style. Each geometry is made once from points and style and then queried:
 * arrows size their head from the line width and the path's length and cut the shaft to fit under
 * it, lenses place a source and a magnified view and join them with a connector, measures place
 * ticks and a label, and numbers and callouts return painter paths. Each bounds method unites the
 * geometry's parts and pads them by what a stroke adds outside them.
 */
#include "core/shapes/ShapeGeometry.h"

#include "core/model/Annotation.h"
#include "core/shapes/CanvasShape.h"
#include "core/shapes/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace vorlix {

namespace {

// Unit direction from base to tip, with its normal spreading the base corners; when tip and base
// coincide the direction falls back to +x, so the base still spans 2 × halfWidth vertically.
std::vector<Point> triangle(Point tip, Point base, double halfWidth)
{
    const double d = base.distance(tip);
    const Point u = d == 0 ? Point{1, 0} : (tip - base) * (1 / d);
    const Point n{-u.y, u.x};
    return {tip, base + n * halfWidth, base - n * halfWidth};
}

// How far the shaft runs past the head's base toward the tip: under a filled head it hides a third
// of the head, under an open head it reaches almost the tip, and at an outline head it stops at
// the base.
double shaftInset(ArrowHeadStyle style, double headLength, double shaftEndWidth)
{
    switch (style) {
    case ArrowHeadStyle::filled:
        return 0.35 * headLength;
    case ArrowHeadStyle::open:
        return headLength - 0.3 * shaftEndWidth;
    case ArrowHeadStyle::outline:
        return 0;
    }
    return 0;
}

} // namespace

// points.at throws std::out_of_range with fewer than two points; a third point, when present, is
// passed to the curve as its bend.
ArrowGeometry::ArrowGeometry(const std::vector<Point>& points, const Style& style)
    : start(points.at(0)),
      end(points.at(1)),
      path(CurvePath::fromControlPoints(points)),
      headStyle(style.arrowHeadStyle),
      doubleHead(style.arrowDoubleHead)
{
    const double w = std::max(style.lineWidth, 1.0);
    const double length = path.length();
    // A double head keeps the shaft one width; a single head tapers its start: taper ≤ 0 gives
    // width 1, above 1 the full width, otherwise w·t but at least 1 (w 8, taper 0.5 → 4).
    if (doubleHead) {
        shaftStartWidth = w;
    } else {
        const double t = style.arrowTaper;
        shaftStartWidth = t <= 0 ? 1 : t > 1 ? w : std::max(w * t, 1.0);
    }
    // Head length is max(2.6 w, 10) times a scale of at least 0.2, capped at 60% of the path (30%
    // with two heads). For w 8, scale 1, path 30: h 20.8, cap 18 → head 18, half width max(9, 7.2)
    // = 9.
    double base = w * 2.6;
    if (base <= 10)
        base = 10;
    double factor = style.arrowHeadScale;
    if (factor <= 0.2)
        factor = 0.2;
    const double h = base * factor;
    const double cap = length * (doubleHead ? 0.3 : 0.6);
    headLength = cap < h ? cap : h;
    headHalfWidth = std::max(headLength * 0.5, w * 0.9);
    shaftEndWidth = w;
}

std::vector<Point> ArrowGeometry::shaftCenterline() const
{
    const double inset = shaftInset(headStyle, headLength, shaftEndWidth);
    // With two heads the shaft starts the same distance into the path as it stops short of the
    // end, so both ends are treated alike.
    const double a = doubleHead ? headLength - inset : 0;
    const double b = path.length() - headLength + inset;
    return path.subpath(a, b);
}

std::vector<Point> ArrowGeometry::shaftPolygon() const
{
    return strokeOutline(shaftCenterline(), shaftStartWidth, shaftEndWidth);
}

// Measured back along the path, so the head of a bent arrow lies along the curve's last stretch
// rather than the chord.
Point ArrowGeometry::headBase() const { return path.point(path.length() - headLength); }
Point ArrowGeometry::startHeadBase() const { return path.point(headLength); }

std::vector<Point> ArrowGeometry::headTriangle() const { return triangle(end, headBase(), headHalfWidth); }

std::optional<std::vector<Point>> ArrowGeometry::startHeadTriangle() const
{
    if (!doubleHead)
        return std::nullopt;
    return triangle(start, startHeadBase(), headHalfWidth);
}

double ArrowGeometry::headStrokeWidth() const { return std::max(shaftEndWidth * 0.55, 1.5); }

Rect ArrowGeometry::bounds() const
{
    // The head's stroke reaches past its triangle, so the union is padded by its width on every
    // side.
    Rect r = Rect::boundingBox(shaftPolygon()).united(Rect::boundingBox(headTriangle()));
    if (const auto second = startHeadTriangle())
        r = r.united(Rect::boundingBox(*second));
    const double g = headStrokeWidth();
    return r.insetBy(-g, -g);
}

double LineGeometry::dotRadius(const Style& style) { return std::max(style.lineWidth * 1.1, 3.0); }

// Half the line width, or the dot radius when dots are drawn and larger: width 2 gives half 1 and
// dot max(2.2, 3) = 3, so 3.
double LineGeometry::reach(const Style& style)
{
    const double half = style.lineWidth * 0.5;
    const double dot = dotRadius(style);
    return style.lineDots && dot > half ? dot : half;
}

LensGeometry::LensGeometry(const std::vector<Point>& points, const Style& style) : lineWidth(style.lineWidth)
{
    // Magnification is held within 1.1 and maximumMagnification.
    double m = style.filterIntensity;
    if (m <= 1.1)
        m = 1.1;
    if (m > maximumMagnification)
        m = maximumMagnification;
    magnification = m;
    // Four points are the two rectangles' corners; fewer means a centre p0 and a radius to p1 (at
    // least 4), with the view centred on p2 or on p0. Radius 10 at magnification 2 gives a 20 × 20
    // source and a 40 × 40 view.
    if (points.size() >= 4) {
        sourceRect = Rect::corner(points[0], points[1]);
        magnifiedRect = Rect::corner(points[2], points[3]);
        return;
    }
    const Point p0 = points.at(0);
    double r = p0.distance(points.at(1));
    if (r <= 4)
        r = 4;
    sourceRect = Rect(p0.x - r, p0.y - r, 2 * r, 2 * r);
    const Point q = points.size() == 3 ? points[2] : p0;
    magnifiedRect = Rect(q.x - m * r, q.y - m * r, 2 * m * r, 2 * m * r);
}

// The inverse of the four-point case above: each rectangle's minimum and maximum corner, in layout
// order.
std::vector<Point> LensGeometry::points(const Rect& source, const Rect& magnified)
{
    return {{source.minX(), source.minY()},
            {source.maxX(), source.maxY()},
            {magnified.minX(), magnified.minY()},
            {magnified.maxX(), magnified.maxY()}};
}

Rect LensGeometry::defaultMagnifiedRect(const Rect& source, double magnification)
{
    const double w = magnification * source.width();
    const double h = magnification * source.height();
    // The view's centre lies diagonally up and right of the source's (y down), at half the sum of
    // their larger sides plus 16 along the diagonal, 0.7071 per axis. Source 40 × 30 at
    // magnification 2: view 80 × 60, distance (80 + 40)/2 + 16 = 76, offset ≈ 53.7 on each axis.
    const double d = ((std::max(w, h) + std::max(source.width(), source.height())) * 0.5 + 16) * 0.7071;
    const Point c{source.midX() + d, source.midY() - d};
    return Rect(c.x - w / 2, c.y - h / 2, w, h);
}

std::optional<std::pair<Point, Point>> LensGeometry::connector() const
{
    const Point c1 = sourceCenter();
    const Point c2 = magnifiedCenter();
    const Point v = c2 - c1;
    const double dist = std::hypot(v.x, v.y);
    if (dist <= 0.5)
        return std::nullopt;
    const Point u = v * (1 / dist);
    // Distance from a rectangle's centre, along u, to the ellipse inscribed in it; half sides are
    // at least 0.5, so a flat rectangle never divides by zero.
    const auto edge = [&](const Rect& r) {
        const double a = std::max(r.width() / 2, 0.5);
        const double b = std::max(r.height() / 2, 0.5);
        return 1 / std::sqrt((u.x / a) * (u.x / a) + (u.y / b) * (u.y / b));
    };
    const double t1 = edge(sourceRect);
    const double t2 = edge(magnifiedRect);
    // No connector when the centres nearly coincide or the two ellipses come within one point of
    // each other along the line between them.
    if (!(dist - t2 > t1 + 1))
        return std::nullopt;
    return std::pair{c1 + u * t1, c1 + u * (dist - t2)};
}

Rect LensGeometry::bounds() const
{
    const double g = 6 + lineWidth;
    return sourceRect.united(magnifiedRect).insetBy(-g, -g);
}

std::optional<MeasureGeometry> MeasureGeometry::make(const CanvasShape& shape)
{
    // Only kinds whose text is a length measure, with the measure shown, two points and a label to
    // show.
    if (textHolds(shape.kind) != KindText::lengthMeasure || !shape.style.showsMeasure || shape.points.size() < 2 ||
        shape.text.isEmpty())
        return std::nullopt;
    const Point p0 = shape.points[0];
    const Point p1 = shape.points[1];
    const double len = p0.distance(p1);
    // Unit normal of p0→p1; a zero-length line uses straight up.
    Point n = len == 0 ? Point{0, -1} : Point{-(p1.y - p0.y), p1.x - p0.x} * (1 / len);
    const double h = std::max(2 * shape.style.lineWidth + 2, 5.0);

    MeasureGeometry g;
    g.ticks = {{p0 + n * h, p0 - n * h}, {p1 + n * h, p1 - n * h}};
    g.label = shape.text;
    g.labelStyle = shape.style;
    // The label drops the shape's font for the default one, bold, at max(1.2 w + 9, 11), in dark
    // or white to contrast with the stroke colour.
    g.labelStyle.fontName.reset();
    g.labelStyle.fontSize = std::max(shape.style.lineWidth * 1.2 + 9, 11.0);
    g.labelStyle.fontBold = true;
    g.labelColor = shape.style.strokeColor.luma() > 0.55 ? RGBAColor::hex("#1C1C1E") : RGBAColor::white();

    const TextLayout::LineMetrics metrics = TextLayout::lineMetrics(shape.text, TextLayout::font(g.labelStyle));
    const double width = std::ceil(metrics.advance) + 12;
    const double height = std::ceil(metrics.ascent + metrics.descent) + 5;
    Point centre = shape.bendPoint();
    // A label wider than the line (plus 16) would cover it, so it moves off along the normal,
    // flipped to point up, or right for a vertical line, by the tick half-length, 4 and half its
    // extent along the normal. A horizontal line has n (0, 1), flipped to (0, −1): the label rises
    // by h + 4 + height/2.
    if (len < width + 16) {
        if (n.y > 0.01 || (std::abs(n.y) <= 0.01 && n.x < 0))
            n = n * -1;
        centre = centre + n * (h + 4 + (height * std::abs(n.y) + width * std::abs(n.x)) * 0.5);
    }
    g.labelRect = Rect(centre.x - width / 2, centre.y - height / 2, width, height);
    return g;
}

Rect MeasureGeometry::bounds() const
{
    Rect r = labelRect;
    for (const Tick& t : ticks)
        r = r.united(Rect::corner(t.start, t.end));
    return r;
}

QString MeasureGeometry::text(double pixels) { return measureLabel(pixels); }

// Font size 20 gives radius 16; sizes below 8 count as 8.
double NumberGeometry::radius(const Style& style) { return std::max(style.fontSize, 8.0) * 0.8; }

QPainterPath NumberGeometry::path(Point c, const Style& style)
{
    const double r = radius(style);
    const QRectF square(c.x - r, c.y - r, 2 * r, 2 * r);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    switch (style.numberShape) {
    case NumberShape::circle:
        path.addEllipse(square);
        break;
    case NumberShape::drop:
        // Round on three corners, pointed at the bottom left: each rounded corner is a
        // quarter circle of radius r about the centre.
        path.moveTo(square.left(), square.bottom());
        path.lineTo(square.left(), c.y);
        path.arcTo(square, 180, -90);
        path.arcTo(square, 90, -90);
        path.arcTo(square, 0, -90);
        path.closeSubpath();
        break;
    }
    return path;
}

QPainterPath CalloutGeometry::bubblePath(const Rect& box, std::optional<Point> tip)
{
    const Rect b = box.standardized();
    const double r = std::min({cornerRadius, b.width() / 2, b.height() / 2});
    QPainterPath bubble;
    bubble.setFillRule(Qt::WindingFill);
    bubble.addRoundedRect(b.toQt(), r, r);
    // No tail without a tip, with the tip inside or within 2 points of the box, or for a box
    // without area.
    if (!tip || b.insetBy(-2, -2).contains(*tip) || b.width() == 0 || b.height() == 0)
        return bubble;

    const Point c = b.center();
    const double dx = tip->x - c.x;
    const double dy = tip->y - c.y;
    Point A;
    Point B;
    // The tail leaves a left or right side when the centre-to-tip line crosses a vertical side,
    // where |dx|/width exceeds |dy|/height; dx is then non-zero, and in the other branch dy is,
    // since a tip at the centre returned above.
    if (std::abs(dx) * b.height() > std::abs(dy) * b.width()) {
        const double half = std::clamp(b.height() * 0.2, 8.0, 14.0);
        // The base sits 2 inside the edge so the tail overlaps the bubble and their union has no
        // seam; its position follows the centre-to-tip line, held clear of the rounded corners, or
        // the side's middle when the side is too short.
        const double baseX = dx > 0 ? b.maxX() - 2 : b.minX() + 2;
        const double sideX = dx > 0 ? b.maxX() : b.minX();
        const double low = b.minY() + r + half;
        const double high = b.maxY() - r - half;
        const double y = low > high ? b.midY() : std::clamp(c.y + dy * (sideX - c.x) / dx, low, high);
        A = {baseX, y - half};
        B = {baseX, y + half};
    } else {
        const double half = std::clamp(b.width() * 0.12, 8.0, 14.0);
        const double baseY = dy > 0 ? b.maxY() - 2 : b.minY() + 2;
        const double sideY = dy > 0 ? b.maxY() : b.minY();
        const double low = b.minX() + r + half;
        const double high = b.maxX() - r - half;
        const double x = low > high ? b.midX() : std::clamp(c.x + dx * (sideY - c.y) / dy, low, high);
        A = {x - half, baseY};
        B = {x + half, baseY};
    }
    const Point m1 = (A + *tip) * 0.5;
    const Point m2 = (B + *tip) * 0.5;
    // Each curve's control is the midpoint of its side pulled 30% toward the other side's
    // midpoint, so both sides of the tail bow inward.
    const Point k1 = m1 + (m2 - m1) * 0.3;
    const Point k2 = m2 + (m1 - m2) * 0.3;
    QPainterPath tail;
    tail.setFillRule(Qt::WindingFill);
    tail.moveTo(A.toQt());
    tail.quadTo(k1.toQt(), tip->toQt());
    tail.quadTo(k2.toQt(), B.toQt());
    tail.closeSubpath();
    return bubble.united(tail);
}

} // namespace vorlix
