/*
 * Keeps one pre-drawn raster picture per shape id, so a redraw can copy pixels instead of
 * rendering the shape again. `draw` looks up the entry for the id and calls `drawPicture` again
 * when the shape, its number or its sub-pixel placement has changed. It then stamps the entry with
 * a use clock and either copies the picture at whole device pixels or draws the shape directly
 * when the entry holds no picture. `m_pixels` tracks the total picture area of all entries, and
 * `evictBeyondCapacity` drops the least recently used entries until that total fits. Text-marking
 * kinds, translucent or non-SourceOver painters and non-invertible transforms skip the cache.
 */
#include "core/render/ShapePictureCache.h"

#include "core/render/AnnotationDrawing.h"
#include "core/render/Layer.h"

#include <algorithm>
#include <cmath>

namespace vorlix::Renderer {

namespace {

// Larger pictures would crowd out the rest; such shapes are drawn directly.
constexpr qsizetype maxPicturePixels = ShapePictureCache::canvasPixelCapacity / 8;
// Fractions of a pixel closer than this are one placement.
constexpr double sameFraction = 1e-6;

// How far a shape's drawing may reach past its bounds, in canvas points: joins and text
// outlines, shadows, and a measure's label beside its line. A picture whose drawing
// reaches its edge anyway is not used.
double drawingMargin(const CanvasShape& shape)
{
    // For example, a lineWidth of 4 gives 16 + 8 = 24; with showsMeasure and a fontSize of 12 it
    // becomes 24 + 36 = 60. Fonts below 8 count as 8.
    const double margin = 16 + 2 * shape.style.lineWidth;
    return shape.style.showsMeasure ? margin + 3 * std::max(shape.style.fontSize, 8.0) : margin;
}

// Only the border is scanned: the first and last pixel of every row, plus the whole first and last
// rows. Any pixel that is not fully transparent there means the drawing may have been cut off by
// the margin.
bool inkOnEdge(const QImage& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (qAlpha(row[0]) != 0 || qAlpha(row[w - 1]) != 0)
            return true;
        if (y == 0 || y == h - 1)
            if (std::any_of(row, row + w, [](QRgb pixel) { return qAlpha(pixel) != 0; }))
                return true;
    }
    return false;
}

// The whole device pixels of the transform's translation.
QPoint wholePixels(const QTransform& device) { return {int(std::floor(device.dx())), int(std::floor(device.dy()))}; }

} // namespace

qsizetype ShapePictureCache::pixelsOf(const Entry& entry)
{
    return qsizetype(entry.picture.width()) * entry.picture.height();
}

// Keeps the linear part and only the fractional part of the translation, so a picture made at one
// scroll position is reused after a whole-pixel pan. For example, dx 103.25 gives a fraction of
// 0.25 here and 103 from wholePixels.
ShapePictureCache::Placement ShapePictureCache::placementOf(const QTransform& device)
{
    return {device.m11(),
            device.m12(),
            device.m21(),
            device.m22(),
            device.dx() - std::floor(device.dx()),
            device.dy() - std::floor(device.dy())};
}

// The linear part must match exactly and the fractions only within sameFraction. Any change in the
// number or in the shape compared by value also forces a redraw.
bool ShapePictureCache::matches(const Entry& entry, const CanvasShape& shape, std::optional<long long> number,
                                const Placement& placement)
{
    const Placement& kept = entry.placement;
    return kept.m11 == placement.m11 && kept.m12 == placement.m12 && kept.m21 == placement.m21 &&
           kept.m22 == placement.m22 && std::abs(kept.dxFraction - placement.dxFraction) < sameFraction &&
           std::abs(kept.dyFraction - placement.dyFraction) < sameFraction && entry.number == number &&
           entry.shape == shape;
}

ShapePictureCache::Entry ShapePictureCache::drawPicture(const QTransform& device, const QPainter& painter,
                                                        const CanvasShape& shape, std::optional<long long> number) const
{
    // Each early return below leaves the picture null. `draw` still stores that entry, so an
    // unchanged shape is not retried and is drawn directly; a null picture counts 0 pixels.
    Entry entry{shape, number, placementOf(device), QImage(), QPoint(), 0};
    const Rect bounds = shape.bounds();
    if (bounds.isNull())
        return entry;
    const double margin = drawingMargin(shape);
    // The margin-grown bounds are mapped to device space and rounded outward to whole pixels.
    const QRect area = device.mapRect(bounds.insetBy(-margin, -margin).toQt()).toAlignedRect();
    // An area over maxPicturePixels, one eighth of canvasPixelCapacity, gets no picture.
    if (area.isEmpty() || qsizetype(area.width()) * area.height() > maxPicturePixels)
        return entry;

    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter drawing(&picture);
        drawing.setRenderHints(painter.renderHints());
        // Shifts device space so the area's top-left corner lands on the picture's origin.
        drawing.setTransform(device * QTransform::fromTranslate(-area.x(), -area.y()));
        // Uses the same Multiply mode as the direct path, so the cached and uncached results
        // agree.
        Renderer::draw(drawing, shape, number, QPainter::CompositionMode_Multiply);
    }
    if (inkOnEdge(picture))
        return entry;
    entry.picture = std::move(picture);
    // The offset is stored relative to the whole-pixel translation; `draw` adds the current whole
    // pixels back, so a whole-pixel pan moves the picture without redrawing it.
    entry.offset = area.topLeft() - wholePixels(device);
    return entry;
}

void ShapePictureCache::draw(QPainter& painter, const QUuid& id, const CanvasShape& shape,
                             std::optional<long long> number)
{
    const QTransform device = painter.deviceTransform();
    // These cases are drawn directly and never touch the entries.
    if (marksText(shape.kind) || painter.opacity() < 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || !device.isInvertible()) {
        Renderer::draw(painter, shape, number, QPainter::CompositionMode_Multiply);
        return;
    }

    auto found = m_entries.find(id);
    if (found == m_entries.end()) {
        found = m_entries.emplace(id, drawPicture(device, painter, shape, number)).first;
        // m_pixels stays equal to the sum of pixelsOf over all entries: a new entry is added, and
        // a replaced one is subtracted before its successor is added.
        m_pixels += pixelsOf(found->second);
        ++m_picturesMade;
    } else if (!matches(found->second, shape, number, placementOf(device))) {
        m_pixels -= pixelsOf(found->second);
        found->second = drawPicture(device, painter, shape, number);
        m_pixels += pixelsOf(found->second);
        ++m_picturesMade;
    }
    Entry& entry = found->second;
    // Every draw advances the clock, so a larger lastUse means the entry was used more recently.
    entry.lastUse = ++m_clock;
    if (entry.picture.isNull())
        Renderer::draw(painter, shape, number, QPainter::CompositionMode_Multiply);
    else
        drawAtDevicePixels(painter, entry.picture, entry.offset + wholePixels(device));
    // Eviction runs after the draw. The entry just used has the newest stamp, so it goes last, and
    // only if it alone exceeds the capacity.
    evictBeyondCapacity();
}

void ShapePictureCache::evictBeyondCapacity()
{
    while (m_pixels > m_pixelCapacity && !m_entries.empty()) {
        // A linear scan for the smallest lastUse, repeated for each entry evicted.
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        m_pixels -= pixelsOf(oldest->second);
        m_entries.erase(oldest);
    }
}

std::size_t ShapePictureCache::pictureCount() const
{
    // Entries without a picture are kept as well, so this count can be below the number of
    // entries.
    return std::count_if(m_entries.begin(), m_entries.end(),
                         [](const auto& entry) { return !entry.second.picture.isNull(); });
}

void ShapePictureCache::clear()
{
    // The clock and m_picturesMade are left as they are.
    m_entries.clear();
    m_pixels = 0;
}

} // namespace vorlix::Renderer
