/*
 * Answers colour and edge queries from a native, transparent-background export that is rendered
 * only in pieces. `grid` fixes the export's pixel size once, and `pixel` maps a canvas point onto
 * it. `row` renders bands of whole rows, and `columnPixel` renders narrow patches of columns for
 * vertical runs. Both kinds of piece are kept oldest first within a byte budget, and `keptRow`
 * searches the bands before anything new is rendered. `edgesWithin` sets a row allowance and a
 * ran-out flag that `columnPixel` reads, then clears them after `edges` returns.
 */
#include "core/imaging/PixelSampler.h"

#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "core/model/PanelGeometry.h"
#include "core/render/Filters.h"
#include "core/render/RenderCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vorlix {

namespace {

// Rows of the band rendered around a colour asked: the pointer mostly moves within it.
constexpr int bandRows = 32;
// The most bytes one band of a run may have, and all kept bands together.
constexpr qsizetype largestBandBytes = qsizetype(16) << 20;
constexpr qsizetype keptBytes = qsizetype(32) << 20;
// Columns of the patches a run up or down renders, and the bytes of all kept together.
constexpr int patchColumns = 64;
constexpr qsizetype keptPatchBytes = qsizetype(16) << 20;

// Adds `added` to `kept` (oldest first), the oldest going first while all their images
// together take more than `budget` bytes; the new one stays, whatever its size.
template <typename Rendered>
void keepNewest(std::vector<Rendered>& kept, Rendered added, qsizetype budget)
{
    // The new image is counted first, so it is never dropped. With a 32 MiB budget, kept images of
    // 16 and 10 MiB and a new one of 12 MiB, the total of 38 sheds the 16 (leaving 22) and stops,
    // keeping 10 and 12.
    qsizetype total = added.image.sizeInBytes();
    for (const Rendered& each : kept)
        total += each.image.sizeInBytes();
    auto keptFrom = kept.begin();
    for (; keptFrom != kept.end() && total > budget; ++keptFrom)
        total -= keptFrom->image.sizeInBytes();
    kept.erase(kept.begin(), keptFrom);
    kept.push_back(std::move(added));
}

ExportOptions sampledExport()
{
    ExportOptions options;
    options.resolution = ExportOptions::Native{};
    options.background = TransparentBackground{};
    return options;
}

} // namespace

PixelSampler::PixelSampler() : m_cache(std::make_unique<Renderer::RenderCache>()) {}

PixelSampler::~PixelSampler() = default;

void PixelSampler::invalidate()
{
    // m_lastBand is left as it is; keptRow checks it against the number of bands before using it.
    m_grid.reset();
    m_bands.clear();
    m_columns.clear();
    m_cache->clear();
}

std::optional<PixelSampler::Grid> PixelSampler::grid(const DocumentModel& document)
{
    if (m_grid)
        return m_grid;
    const Rect bounds = canvasBounds(document);
    // The negated tests also refuse a NaN width or height.
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return std::nullopt;
    const auto size = Exporter::pixelSize(bounds, Exporter::pixelsPerPoint(document, sampledExport()));
    // Beyond these the export is refused, and so is every row of it.
    if (!size || size->width > Exporter::maximumPixelSide || size->height > Exporter::maximumPixelSide)
        return std::nullopt;
    // Pixels per point, taken from the rounded pixel width: 100 points exported as 250 pixels
    // gives 2.5.
    m_grid = Grid{bounds.origin, size->width / bounds.width(), int(size->width), int(size->height)};
    return m_grid;
}

std::optional<QPoint> PixelSampler::pixel(const Grid& g, Point point) const
{
    // Each point maps to the pixel whose square holds it: with origin 0 and scale 2, x 3.7 gives
    // 7.4, so pixel 7.
    const double x = std::floor(g.scale * (point.x - g.origin.x));
    const double y = std::floor(g.scale * (point.y - g.origin.y));
    // !(x >= 0) also refuses NaN; points on the right and bottom edges fall outside.
    if (!(x >= 0) || !(y >= 0) || x >= g.width || y >= g.height)
        return std::nullopt;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

const uchar* PixelSampler::keptRow(int y)
{
    // A run asks for row after row of the same band: the band of the last answer first.
    const auto holds = [y](const Band& band) { return y >= band.first && y < band.first + band.image.height(); };
    // The index may be stale after invalidate, which empties the bands, hence the size test.
    if (m_lastBand < m_bands.size() && holds(m_bands[m_lastBand]))
        return m_bands[m_lastBand].image.constScanLine(y - m_bands[m_lastBand].first);
    if (const auto kept = std::find_if(m_bands.begin(), m_bands.end(), holds); kept != m_bands.end()) {
        m_lastBand = std::size_t(kept - m_bands.begin());
        return kept->image.constScanLine(y - kept->first);
    }
    return nullptr;
}

const uchar* PixelSampler::row(const Grid& g, int y, int direction, int rows, const DocumentModel& document,
                               const ImageProviding& images)
{
    if (const uchar* kept = keptRow(y))
        return kept;
    const qsizetype rowBytes = qsizetype(g.width) * 4;
    // At least bandRows, and at most what 16 MiB holds at this width unless that is fewer: 4000
    // pixels wide means rows of 16,000 bytes, so at most 1,048 rows.
    rows = int(std::clamp<qsizetype>(rows, bandRows, std::max<qsizetype>(bandRows, largestBandBytes / rowBytes)));
    // With direction 0 the band is aligned to a multiple of bandRows (y 70 gives rows 64 to 95);
    // going down it starts at y, going up it ends at y.
    const int first = direction == 0 ? y / bandRows * bandRows : direction > 0 ? y : y - rows + 1;
    auto rendered = Exporter::renderRows(document, images, sampledExport(), std::max(first, 0),
                                         std::min(first + rows, g.height), m_cache.get());
    auto* image = std::get_if<QImage>(&rendered);
    if (!image || image->isNull())
        return nullptr;
    m_renderedRows += image->height();
    Band band{std::max(first, 0), std::move(*image)};
    keepNewest(m_bands, std::move(band), keptBytes);
    // The new band is the one known to hold y; keepNewest may have erased older ones, so the index
    // is recomputed.
    m_lastBand = m_bands.size() - 1;
    const Band& added = m_bands.back();
    return added.image.constScanLine(y - added.first);
}

const uchar* PixelSampler::columnPixel(const Grid& g, int x, int y, int direction, int rows,
                                       const DocumentModel& document, const ImageProviding& images)
{
    const auto at = [x, y](const Patch& patch) {
        return patch.image.constScanLine(y - patch.area.top()) + qsizetype(x - patch.area.left()) * 4;
    };
    const auto kept = std::find_if(m_columns.begin(), m_columns.end(),
                                   [x, y](const Patch& patch) { return patch.area.contains(x, y); });
    if (kept != m_columns.end())
        return at(*kept);
    const int left = x / patchColumns * patchColumns;
    const int width = std::min(patchColumns, g.width - left);
    // The patch covers the aligned group of 64 columns holding x, narrower at the right border;
    // its rows run from bandRows up to what 16 MiB holds, 65,536 at full width.
    rows = int(std::clamp<qsizetype>(rows, bandRows, largestBandBytes / (qsizetype(width) * 4)));
    const int first = std::max(direction > 0 ? y : y - rows + 1, 0);
    const int end = std::min(direction > 0 ? y + rows : y + 1, g.height);
    // Under edgesWithin, a patch that would exceed the remaining allowance is not rendered, and
    // the flag tells the caller that the run stopped short rather than at an edge.
    if (m_columnRowsLeft) {
        if (*m_columnRowsLeft < end - first) {
            m_columnsRanOut = true;
            return nullptr;
        }
        *m_columnRowsLeft -= end - first;
    }
    auto rendered = Exporter::renderColumns(document, images, sampledExport(), QRect(left, first, width, end - first),
                                            m_cache.get());
    auto* image = std::get_if<QImage>(&rendered);
    if (!image || image->isNull())
        return nullptr;
    // The area takes the image's own size, so a patch clipped at the top or bottom never claims
    // rows it lacks.
    Patch patch{QRect(left, first, image->width(), image->height()), std::move(*image)};
    keepNewest(m_columns, std::move(patch), keptPatchBytes);
    return at(m_columns.back());
}

std::optional<RGBAColor> PixelSampler::color(Point point, const DocumentModel& document, const ImageProviding& images)
{
    const auto g = grid(document);
    if (!g)
        return std::nullopt;
    const auto p = pixel(*g, point);
    if (!p)
        return std::nullopt;
    const uchar* line = row(*g, p->y(), 0, bandRows, document, images);
    if (!line)
        return std::nullopt;
    const QRgb premultiplied = reinterpret_cast<const QRgb*>(line)[p->x()];
    if (qAlpha(premultiplied) == 0)
        return std::nullopt;
    // Un-premultiplied: R / 255 / (A / 255) = R / A.
    const double a = qAlpha(premultiplied);
    // Premultiplied channels do not exceed alpha, so each quotient lies between 0 and 1: red 64
    // under alpha 128 gives 0.5.
    return RGBAColor{qRed(premultiplied) / a, qGreen(premultiplied) / a, qBlue(premultiplied) / a, 1};
}

std::optional<Rect> PixelSampler::edges(Point point, const DocumentModel& document, const ImageProviding& images,
                                        int tolerance)
{
    const auto g = grid(document);
    if (!g)
        return std::nullopt;
    const auto p = pixel(*g, point);
    if (!p)
        return std::nullopt;
    const int x = p->x();
    const int y = p->y();
    const uchar* line = row(*g, y, 0, bandRows, document, images);
    if (!line)
        return std::nullopt;
    std::array<uchar, 4> start{};
    std::copy_n(line + static_cast<qsizetype>(x) * 4, 4, start.begin());
    if (qAlpha(reinterpret_cast<const QRgb*>(line)[x]) == 0)
        return std::nullopt;
    const auto differs = [&](const uchar* other) {
        for (int i = 0; i < 4; ++i) {
            // A tolerance of 0 asks for equal bytes; a negative one makes every neighbour differ,
            // which leaves a one-pixel rectangle.
            if (std::abs(int(other[i]) - int(start[i])) > tolerance)
                return true;
        }
        return false;
    };
    // From the start pixel in steps of `step` until a differing pixel or the edge; the
    // last similar position.
    const auto reach = [&](int from, int step, int end, auto pixel) {
        for (int i = from + step; i != end; i += step) {
            const uchar* other = pixel(i, step, std::abs(i - from));
            // A pixel that cannot be rendered ends the run just as a differing one does.
            if (!other || differs(other))
                return i - step;
        }
        // The run reached the border: this is the last pixel inside, 0 going left or width − 1
        // going right.
        return end - step;
    };
    const auto onRow = [&](int i, int, int) { return line + static_cast<qsizetype>(i) * 4; };
    const int left = reach(x, -1, -1, onRow);
    const int right = reach(x, 1, g->width, onRow);
    // Kept bands are read without rendering. Past them, `walked` sets the patch's rows, so patches
    // grow with the run: down from row 100, whose band holds rows 96 to 127, patches start at 128
    // (32 rows), 160 (60 rows) and 220 (120 rows).
    const auto onColumn = [&](int i, int step, int walked) {
        if (const uchar* kept = keptRow(i))
            return kept + static_cast<qsizetype>(x) * 4;
        return columnPixel(*g, x, i, step, walked, document, images);
    };
    const int top = reach(y, -1, -1, onColumn);
    const int bottom = reach(y, 1, g->height, onColumn);
    // Pixels back to canvas points: with scale 2, left 10 and right 19 give x at origin + 5 and a
    // width of 5, with the right pixel's far edge included.
    return Rect(g->origin.x + left / g->scale, g->origin.y + top / g->scale, (right - left + 1) / g->scale,
                (bottom - top + 1) / g->scale);
}

std::optional<std::optional<Rect>> PixelSampler::edgesWithin(Point point, const DocumentModel& document,
                                                             const ImageProviding& images, int tolerance, int rows)
{
    // Only patches rendered during this call count against the allowance; rows found in kept bands
    // or patches cost nothing.
    m_columnRowsLeft = rows;
    m_columnsRanOut = false;
    std::optional<Rect> found = edges(point, document, images, tolerance);
    m_columnRowsLeft.reset();
    // The outer nothing means the runs outgrew the allowance; an inner nothing comes from edges
    // itself.
    if (std::exchange(m_columnsRanOut, false))
        return std::nullopt;
    return found;
}

const Panel* panelAt(const DocumentModel& document, Point point)
{
    // Walks from the back, so the last panel drawn, the one on top, wins.
    for (auto it = document.panels.rbegin(); it != document.panels.rend(); ++it) {
        if (frame(*it).contains(point))
            return &*it;
    }
    return nullptr;
}

std::optional<bool> isDarkBackground(const DocumentModel& document, const std::vector<Point>& points, double margin,
                                     const ImageProviding& images)
{
    if (points.empty())
        return std::nullopt;
    const Panel* panel = panelAt(document, points.front());
    if (!panel)
        return std::nullopt;
    const QImage image = images.image(panel->imageID);
    if (image.isNull())
        return std::nullopt;
    const PanelMapping mapping(*panel);
    std::vector<Point> imagePoints;
    imagePoints.reserve(points.size());
    for (const Point& p : points)
        imagePoints.push_back(mapping.imagePoint(p));
    // The margin in canvas points becomes image pixels: 6 points at 0.5 points per pixel make 12
    // pixels. The divisor is never allowed below minimumDivisor.
    return Filters::isDark(imagePoints, *panel, image, margin / std::max(pointsPerPixel(*panel), minimumDivisor));
}

} // namespace vorlix
