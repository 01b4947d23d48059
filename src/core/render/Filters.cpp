/*
 * Produces blurred or pixelated pictures of a panel-image region and judges whether the image
 * under a set of points is dark. The request builders turn a style's intensity in canvas points
 * into an amount in image pixels. regionImage crops the region, sharing memory where the format
 * allows, and hands it to gaussianBlurred or to the block averager. drawPiece then stretches the
 * result back over the panel. isDark chains darknessRegion and isDarkRegion, and no call keeps
 * state for a later one.
 */
#include "core/render/Filters.h"

#include "core/render/GaussianBlur.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorlix::Filters {

namespace {

// The whole-pixel rectangle of `region` inside `image`; empty when they do not meet.
QRect pixelRect(const Rect& region, const QImage& image)
{
    if (region.isNull())
        return {};
    const QRect r(saturatingInt(region.minX()), saturatingInt(region.minY()), saturatingInt(region.width()),
                  saturatingInt(region.height()));
    // A region partly outside the image keeps only the shared pixels: (90, 0, 20, 10) on a
    // 100-wide image becomes (90, 0, 10, 10).
    return r.intersected(image.rect());
}

// The part of `image` inside `pixels` (which lies inside the image). Premultiplied
// 32-bit images are shared rather than copied; the view lives no longer than the
// call that reads it.
QImage cropView(const QImage& image, const QRect& pixels)
{
    switch (image.format()) {
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGB32:
        // The view starts at row y's scanline plus x pixels of 4 bytes and keeps the source's
        // bytesPerLine, so each row still steps over the full image width; it owns no memory.
        return QImage(image.constScanLine(pixels.y()) + static_cast<std::ptrdiff_t>(pixels.x()) * 4, pixels.width(),
                      pixels.height(), image.bytesPerLine(), image.format());
    default:
        return image.copy(pixels);
    }
}

// `image` itself when it is a premultiplied 32-bit image with alpha in the fourth
// byte (the filters treat the three colour bytes alike), else a converted copy.
QImage workingImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGB32:
        return image;
    default:
        // Converting yields a new image, so filtering never writes into the caller's pixels.
        return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
}

// QTransform takes the same six values in the order m11, m12, m21, m22, dx, dy.
QTransform toQTransform(const AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

// Block i of n over `length` pixels covers [edge(i), edge(i + 1)).
int blockEdge(int i, int n, int length) { return static_cast<int>(static_cast<std::int64_t>(i) * length / n); }

// Every pixel takes one offset shared by its three colour bytes, drawn in row order, so the
// pattern depends only on the grid.
void addNoise(QImage& blocks)
{
    // A 64-bit linear congruential generator seeded by the grid size only, so the
    // same region and block size always show the same pattern.
    std::uint64_t s =
        static_cast<std::uint64_t>(blocks.width()) * 7919u + static_cast<std::uint64_t>(blocks.height()) * 104729u;
    for (int y = 0; y < blocks.height(); ++y) {
        std::uint8_t* p = blocks.scanLine(y);
        for (int x = 0; x < blocks.width(); ++x, p += 4) {
            s = s * 6364136223846793005u + 1442695040888963407u;
            // (s >> 33) % 81 lies in 0...80, so the offset runs from -40 to 40.
            const int offset = static_cast<int>((s >> 33) % 81) - 40;
            // Premultiplied: a colour channel never exceeds alpha.
            const int alpha = p[3];
            // The alpha byte is left alone; with a channel of 30, alpha 50 and offset 40 the
            // result is clamp(70, 0, 50) = 50.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(p[c] + offset, 0, alpha));
        }
    }
}

// Image pixels: the intensity in canvas points over the points per pixel, at least 1.
double filterAmount(const Style& style, double pointsPerPixel)
{
    // A non-finite intensity becomes 0 and then ends up as the floor of 1 below.
    const double intensity = std::isfinite(style.filterIntensity) ? style.filterIntensity : 0;
    // Intensity 20 at 2 points per pixel gives 10 pixels; a zero or negative ratio is raised to
    // 0.0001 so the division stays finite.
    const double divisor = std::isfinite(pointsPerPixel) ? std::max(pointsPerPixel, 0.0001) : 1;
    return std::max(intensity / divisor, 1.0);
}

} // namespace

FilterRequest blurRequest(const Style& style, double pointsPerPixel)
{
    return FilterRequest{FilterMode::blur, filterAmount(style, pointsPerPixel), false};
}

FilterRequest pixelateRequest(const Style& style, double pointsPerPixel)
{
    // The blur path ignores pixelateRandom, so such a request never carries noise.
    if (style.pixelateAsBlur)
        return blurRequest(style, pointsPerPixel);
    return FilterRequest{FilterMode::pixelate, filterAmount(style, pointsPerPixel), style.pixelateRandom};
}

std::optional<Rect> imageRegion(Point corner, Point opposite, Size pixelSize)
{
    // The corners may come in any order; integral snaps to whole pixels before the region is
    // limited to the image.
    const Rect region =
        Rect::corner(corner, opposite).integral().intersection(Rect(0, 0, pixelSize.width, pixelSize.height));
    // The negated comparisons also reject a NaN width or height.
    if (region.isNull() || !(region.width() >= 1) || !(region.height() >= 1))
        return std::nullopt;
    return region;
}

QImage blur(const QImage& image, double radius)
{
    if (image.isNull())
        return {};
    // Requests carry an amount of at least 1, above gaussianBlurred's smallest sigma, so they
    // always blur.
    return gaussianBlurred(workingImage(image), radius);
}

QImage pixelate(const QImage& image, double block, bool random)
{
    if (image.isNull())
        return {};
    const QImage source = workingImage(image);
    const int w = source.width();
    const int h = source.height();
    // Also replaces a NaN block size.
    if (!(block >= 1))
        block = 1;
    // Width 100 with block 30 gives ceil(3.33) = 4 block columns; a one-pixel image still gets
    // one.
    const int bw = std::max(static_cast<int>(std::min(std::ceil(w / block), double(w))), 1);
    const int bh = std::max(static_cast<int>(std::min(std::ceil(h / block), double(h))), 1);
    QImage blocks(bw, bh, source.format());
    if (blocks.isNull())
        return {};

    // Sum each band of rows column by column (a straight, vectorisable loop), then
    // each block's columns of that sum.
    const std::size_t rowLength = static_cast<std::size_t>(w) * 4;
    // Holds one running sum per byte (four per pixel) of the current band of rows.
    std::vector<std::uint32_t> columnSums(rowLength);
    for (int j = 0; j < bh; ++j) {
        // blockEdge spreads leftovers evenly: h = 10 in 4 bands gives edges 0, 2, 5, 7, 10, and
        // since bh ≤ h no band is empty.
        const int y0 = blockEdge(j, bh, h);
        const int y1 = blockEdge(j + 1, bh, h);
        std::fill(columnSums.begin(), columnSums.end(), 0u);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* row = source.constScanLine(y);
            for (std::size_t x = 0; x < rowLength; ++x)
                columnSums[x] += row[x];
        }
        std::uint8_t* out = blocks.scanLine(j);
        for (int i = 0; i < bw; ++i) {
            const int x0 = blockEdge(i, bw, w);
            const int x1 = blockEdge(i + 1, bw, w);
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 4; ++c)
                    sum[c] += columnSums[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(c)];
            // Never zero, because every block spans at least one column and one row.
            const std::uint64_t n = static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
            for (int c = 0; c < 4; ++c)
                out[i * 4 + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    // Noise goes onto the averaged blocks, so each block stays one flat colour.
    if (random)
        addNoise(blocks);
    return blocks;
}

QImage regionImage(const QImage& image, const Rect& region, const FilterRequest& request)
{
    const QRect pixels = pixelRect(region, image);
    if (pixels.isEmpty())
        return {};
    // The crop may share the caller's memory; it is only read within this call.
    const QImage crop = cropView(image, pixels);
    QImage piece;
    // amount is the sigma for blur and the block size for pixelate; the pixelated piece is the
    // small grid that drawPiece stretches.
    switch (request.mode) {
    case FilterMode::blur:
        piece = blur(crop, request.amount);
        break;
    case FilterMode::pixelate:
        piece = pixelate(crop, request.amount, request.noise);
        break;
    }
    return piece;
}

void drawPiece(QPainter& painter, const QImage& piece, FilterMode mode, const Rect& clip,
               const AffineTransform& contentToCanvas, const Rect& content)
{
    if (piece.isNull() || clip.isEmpty() || content.isEmpty())
        return;
    painter.save();
    // IntersectClip keeps whatever clip the painter already has.
    painter.setClipRect(clip.toQt(), Qt::IntersectClip);
    // Combining with the current transform maps content space through to the device.
    painter.setTransform(toQTransform(contentToCanvas), true);
    switch (mode) {
    case FilterMode::blur:
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        break;
    case FilterMode::pixelate:
        // Without smoothing, stretched grid pixels keep hard block edges.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        break;
    }
    // standardized turns a rectangle with negative extent into its positive form before drawing.
    painter.drawImage(content.standardized().toQt(), piece, QRectF(piece.rect()));
    painter.restore();
}

std::optional<Rect> darknessRegion(const std::vector<Point>& points, const Panel& panel, double margin)
{
    Rect box = Rect::null();
    for (const Point& p : points) {
        // Non-finite points are skipped; the rest grow a box from a null start.
        if (std::isfinite(p.x) && std::isfinite(p.y))
            box = box.united(Rect(p, Size{}));
    }
    if (box.isNull())
        return std::nullopt;

    const double ppp = std::isfinite(panel.pixelsPerPoint) ? panel.pixelsPerPoint : 1;
    // The margin is at least 24 points converted to pixels: at 2 pixels per point that is 48.
    const double m = std::max(std::isfinite(margin) ? margin : 0, 24 * ppp);
    // Negative insets grow the box, by half the margin sideways and the full margin vertically,
    // before it is snapped and limited to the image.
    const Rect region =
        box.insetBy(-m / 2, -m).integral().intersection(Rect(0, 0, panel.pixelSize.width, panel.pixelSize.height));
    if (region.isNull() || !(region.width() >= 1) || !(region.height() >= 1))
        return std::nullopt;
    return region;
}

std::optional<bool> isDarkRegion(const QImage& image, const Rect& region)
{
    if (image.isNull() || region.isNull())
        return std::nullopt;
    // At most 96 by 48 samples: a 300 by 20 region gives 96 by 20.
    const int sw = static_cast<int>(std::min(std::floor(region.width()), 96.0));
    const int sh = static_cast<int>(std::min(std::floor(region.height()), 48.0));
    const QRect pixels = pixelRect(region, image);
    if (pixels.isEmpty() || sw < 1 || sh < 1)
        return std::nullopt;
    // Nearest samples of the premultiplied colours (transparent parts read as black).
    const QImage sample = image.copy(pixels)
                              .convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                              .scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (sample.isNull())
        return std::nullopt;

    std::vector<double> lumas;
    lumas.reserve(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    for (int y = 0; y < sample.height(); ++y) {
        const std::uint8_t* p = sample.constScanLine(y);
        for (int x = 0; x < sample.width(); ++x, p += 4)
            lumas.push_back((0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255);
    }
    // The upper of the two middle values for an even count.
    const auto middle = lumas.begin() + static_cast<std::ptrdiff_t>(lumas.size() / 2);
    // nth_element places the value a full sort would put there: for 0.1, 0.2, 0.6, 0.9 index 2
    // holds 0.6.
    std::nth_element(lumas.begin(), middle, lumas.end());
    return *middle < 0.45;
}

std::optional<bool> isDark(const std::vector<Point>& points, const Panel& panel, const QImage& image, double margin)
{
    if (image.isNull())
        return std::nullopt;
    const std::optional<Rect> region = darknessRegion(points, panel, margin);
    // No finite point or too small a region gives nothing rather than an answer.
    return region ? isDarkRegion(image, *region) : std::nullopt;
}

} // namespace vorlix::Filters
