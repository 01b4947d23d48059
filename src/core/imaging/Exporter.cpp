#include "core/imaging/Exporter.h"

#include "core/document/DocumentAnnotations.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/WorkPool.h"
#include "core/render/LargeImage.h"
#include "core/render/RenderCache.h"
#include "core/render/Renderer.h"

#include <QColorSpace>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace vorlix {

namespace Exporter {

namespace {

constexpr QImage::Format bitmapFormat = QImage::Format_ARGB32_Premultiplied;

} // namespace

QString failureMessage(RenderFailure failure)
{
    switch (failure) {
    case RenderFailure::emptyCanvas:
        return QStringLiteral("Il documento è vuoto: non c'è niente da esportare.");
    case RenderFailure::invalidSize:
        return QStringLiteral("Le dimensioni dell'immagine non sono valide.");
    case RenderFailure::tooLarge:
        return QStringLiteral("L'immagine sarebbe troppo grande per essere esportata.");
    case RenderFailure::outOfMemory:
        return QStringLiteral("Memoria insufficiente per creare l'immagine.");
    }
    return {};
}

double pixelsPerPoint(const DocumentModel& document, const ExportOptions& options)
{
    return exportPixelsPerPoint(document, options, canvasBounds(document));
}

std::optional<PixelSize> pixelSize(const Rect& bounds, double density)
{
    const double w = std::round(bounds.width() * density);
    const double h = std::round(bounds.height() * density);
    // Compared as doubles, so that no conversion of an absurd value happens.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > 1e15 || h > 1e15)
        return std::nullopt;
    return PixelSize{static_cast<std::int64_t>(w), static_cast<std::int64_t>(h)};
}

namespace {

// The bitmap an export makes: its size, the canvas it shows, and what it starts from.
struct Layout {
    Rect bounds;
    int width = 0;
    int height = 0;
    bool opaque = false; // the format keeps no alpha: everything is composed over white
    CanvasBackground background;
};

std::variant<Layout, RenderFailure> layout(const DocumentModel& document, const ExportOptions& options)
{
    const Rect bounds = canvasBounds(document);
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return RenderFailure::emptyCanvas;
    const double density = exportPixelsPerPoint(document, options, bounds);
    const auto size = pixelSize(bounds, density);
    if (!size)
        return RenderFailure::invalidSize;
    if (size->width > maximumPixelSide || size->height > maximumPixelSide ||
        size->width * size->height * 4 > maximumBitmapBytes)
        return RenderFailure::tooLarge;
    Layout l{bounds, static_cast<int>(size->width), static_cast<int>(size->height), false,
             options.background.value_or(document.background)};
    if (!imageTypeRow(options.format.type).keepsAlpha) {
        // The file keeps no alpha: everything, a translucent background colour included, is
        // composed over opaque white.
        l.opaque = true;
        if (std::holds_alternative<TransparentBackground>(l.background))
            l.background = ColorBackground{RGBAColor{1, 1, 1, 1}};
    }
    return l;
}

// The pixels of `rect` (inside the image) as an image of their own, in memory given back as
// soon as it goes: pieces made one after another on a thread of the pool would otherwise
// leave their size behind in that thread's heap.
QImage copied(const QImage& image, const QRect& rect)
{
    QImage piece = largeImage(rect.width(), rect.height(), image.format());
    if (piece.isNull())
        return piece;
    const qsizetype rowBytes = qsizetype(rect.width()) * 4;
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(piece.scanLine(y), image.constScanLine(rect.y() + y) + qsizetype(rect.x()) * 4,
                    std::size_t(rowBytes));
    return piece;
}

// The pixels of `rect` (inside the image) as an image of their own sharing the memory.
QImage view(QImage& image, const QRect& rect)
{
    return QImage(image.bits() + rect.y() * image.bytesPerLine() + static_cast<qsizetype>(rect.x()) * 4, rect.width(),
                  rect.height(), image.bytesPerLine(), image.format());
}

// Draws the document into `image`, the layout's whole bitmap, in tiles the raster engine
// addresses safely; only the pixels of `area` are cleared and drawn.
void drawArea(const DocumentModel& document, const ImageProviding& images, const Layout& l, QImage& image,
              const QRect& area, Renderer::RenderCache* cache)
{
    view(image, area).fill(l.opaque ? Qt::white : Qt::transparent);
    Renderer::Options drawOptions;
    drawOptions.backgroundOverride = l.background;
    drawOptions.cache = cache;
    // Each axis has its own factor, so the bounds fill the rounded pixel size exactly.
    const double sx = l.width / l.bounds.width();
    const double sy = l.height / l.bounds.height();
    const bool whole = area == QRect(0, 0, l.width, l.height);
    // The filters' pieces are worked out for whole rows, as the whole render works them out.
    if (!whole)
        drawOptions.visibleRect =
            Rect(l.bounds.minX(), l.bounds.minY() + area.top() / sy, l.bounds.width(), area.height() / sy);
    for (int top = 0; top < l.height; top += tileSide) {
        for (int left = 0; left < l.width; left += tileSide) {
            const QRect place(left, top, std::min(tileSide, l.width - left), std::min(tileSide, l.height - top));
            if (!place.intersects(area))
                continue;
            QImage tile = view(image, place);
            keepingQtsPoolFree([&] {
                QPainter painter(&tile);
                if (!whole)
                    painter.setClipRect(area.intersected(place).translated(-left, -top));
                painter.translate(-left, -top);
                painter.scale(sx, sy);
                painter.translate(-l.bounds.minX(), -l.bounds.minY());
                Renderer::draw(document, images, painter, drawOptions);
            });
        }
    }
}

void drawRows(const DocumentModel& document, const ImageProviding& images, const Layout& l, QImage& image, int first,
              int end, Renderer::RenderCache* cache)
{
    drawArea(document, images, l, image, QRect(0, first, l.width, end - first), cache);
}

// A shadow's picture is worked out for the painted part and the reach of its blur around
// it; the three boxes that stand for a wide blur may reach a pixel further, where its
// edge is copied outwards: rows are drawn with a few more on each side.
constexpr int rowMargin = 4;

} // namespace

std::variant<PixelSize, RenderFailure> bitmapSize(const DocumentModel& document, const ExportOptions& options)
{
    const auto planned = layout(document, options);
    if (const auto* failure = std::get_if<RenderFailure>(&planned))
        return *failure;
    const Layout& l = std::get<Layout>(planned);
    return PixelSize{l.width, l.height};
}

std::variant<QImage, RenderFailure> render(const DocumentModel& document, const ImageProviding& images,
                                           const ExportOptions& options)
{
    const auto planned = layout(document, options);
    if (const auto* failure = std::get_if<RenderFailure>(&planned))
        return *failure;
    const Layout& l = std::get<Layout>(planned);
    QImage image = largeImage(l.width, l.height, bitmapFormat);
    if (image.isNull())
        return RenderFailure::outOfMemory;
    image.setColorSpace(QColorSpace::SRgb);
    drawRows(document, images, l, image, 0, l.height, nullptr);
    return image;
}

std::variant<QImage, RenderFailure> renderRows(const DocumentModel& document, const ImageProviding& images,
                                               const ExportOptions& options, int first, int end,
                                               Renderer::RenderCache* cache)
{
    const auto planned = layout(document, options);
    if (const auto* failure = std::get_if<RenderFailure>(&planned))
        return *failure;
    const Layout& l = std::get<Layout>(planned);
    first = std::max(first, 0);
    end = std::min(end, l.height);
    if (first >= end)
        return QImage();
    // The whole bitmap, of which only the rows drawn are ever touched: a large one is
    // mapped memory that costs nothing until written.
    QImage image = largeImage(l.width, l.height, bitmapFormat);
    if (image.isNull())
        return RenderFailure::outOfMemory;
    drawRows(document, images, l, image, std::max(first - rowMargin, 0), std::min(end + rowMargin, l.height), cache);
    QImage rows = copied(image, QRect(0, first, l.width, end - first));
    if (rows.isNull())
        return RenderFailure::outOfMemory;
    rows.setColorSpace(QColorSpace::SRgb);
    return rows;
}

std::variant<QImage, RenderFailure> renderColumns(const DocumentModel& document, const ImageProviding& images,
                                                  const ExportOptions& options, const QRect& area,
                                                  Renderer::RenderCache* cache)
{
    const auto planned = layout(document, options);
    if (const auto* failure = std::get_if<RenderFailure>(&planned))
        return *failure;
    const Layout& l = std::get<Layout>(planned);
    const QRect wanted = area.intersected(QRect(0, 0, l.width, l.height));
    if (wanted.isEmpty())
        return QImage();
    // The whole bitmap on small pages, of which only the pixels drawn are touched: a
    // column of rows touches a page of each row, where a huge page would be cleared
    // whole for every few rows.
    QImage image(l.width, l.height, bitmapFormat);
    if (image.isNull())
        return RenderFailure::outOfMemory;
    const QRect drawn =
        wanted.adjusted(-rowMargin, -rowMargin, rowMargin, rowMargin).intersected(QRect(0, 0, l.width, l.height));
    drawArea(document, images, l, image, drawn, cache);
    QImage pixels = copied(image, wanted);
    if (pixels.isNull())
        return RenderFailure::outOfMemory;
    pixels.setColorSpace(QColorSpace::SRgb);
    return pixels;
}

std::optional<QImage> renderImage(const DocumentModel& document, const ImageProviding& images,
                                  const ExportOptions& options)
{
    auto result = render(document, images, options);
    if (auto* image = std::get_if<QImage>(&result))
        return std::move(*image);
    return std::nullopt;
}

std::optional<QByteArray> exportImage(const DocumentModel& document, const ImageProviding& images,
                                      const ExportOptions& options)
{
    const auto image = renderImage(document, images, options);
    if (!image)
        return std::nullopt;
    return ImageCoding::encode(*image, options.format.type, pixelsPerPoint(document, options), options.format.quality);
}

// The images a draw in many pieces uses, each taken once.
class Pieces::ImagesTakenOnce final : public ImageProviding {
public:
    explicit ImagesTakenOnce(const ImageProviding& images) : m_images(images) {}

    QImage image(const QUuid& id) const override
    {
        const std::lock_guard lock(m_mutex);
        const auto taken = m_taken.constFind(id);
        if (taken != m_taken.constEnd())
            return *taken;
        const QImage image = m_images.image(id);
        m_taken.insert(id, image);
        return image;
    }

private:
    const ImageProviding& m_images;
    mutable std::mutex m_mutex;
    mutable QHash<QUuid, QImage> m_taken;
};

Pieces::Pieces(const DocumentModel& document, const ImageProviding& images, const ExportOptions& options)
    : m_document(document),
      m_images(std::make_unique<ImagesTakenOnce>(images)),
      m_options(options),
      m_cache(std::make_unique<Renderer::RenderCache>())
{
}

Pieces::~Pieces() = default;

namespace {

std::optional<QImage> madeImage(std::variant<QImage, RenderFailure> made)
{
    if (auto* image = std::get_if<QImage>(&made); image && !image->isNull())
        return std::move(*image);
    return std::nullopt;
}

} // namespace

std::optional<QImage> Pieces::rows(int first, int end)
{
    return madeImage(renderRows(m_document, *m_images, m_options, first, end, m_cache.get()));
}

std::optional<QImage> Pieces::area(const QRect& area)
{
    return madeImage(renderColumns(m_document, *m_images, m_options, area, m_cache.get()));
}

const ImageProviding& Pieces::images() const { return *m_images; }

namespace {

// The rows drawn and compared at a time.
constexpr qsizetype comparedRowBytes = qsizetype(16) << 20;

// The document's one picture when its pixels are words of the bitmap's kind (an opaque
// picture's 0xffRRGGBB are the words of its opaque premultiplied pixels) and it has the
// bitmap's size; null otherwise.
QImage soleCandidate(const DocumentModel& document, const ImageProviding& images, const Layout& l)
{
    if (document.panels.size() != 1)
        return {};
    QImage picture = images.image(document.panels.front().imageID);
    const bool words = picture.format() == QImage::Format_RGB32 || picture.format() == bitmapFormat;
    if (!words || picture.width() != l.width || picture.height() != l.height)
        return {};
    return picture;
}

bool sameRows(const QImage& rows, const QImage& picture, int first)
{
    const std::size_t rowBytes = std::size_t(rows.width()) * 4;
    for (int y = 0; y < rows.height(); ++y)
        if (std::memcmp(rows.constScanLine(y), picture.constScanLine(first + y), rowBytes) != 0)
            return false;
    return true;
}

void copyRows(const QImage& from, int fromRow, int count, QImage& into, int intoRow)
{
    const std::size_t rowBytes = std::size_t(from.width()) * 4;
    for (int y = 0; y < count; ++y)
        std::memcpy(into.scanLine(intoRow + y), from.constScanLine(fromRow + y), rowBytes);
}

// The picture's memory as a bitmap, read-only, keeping the picture alive as long as it is.
QImage sharedAsBitmap(const QImage& picture)
{
    auto* kept = new QImage(picture);
    QImage shared(
        kept->constBits(), kept->width(), kept->height(), kept->bytesPerLine(), bitmapFormat,
        [](void* image) { delete static_cast<QImage*>(image); }, kept);
    shared.setColorSpace(QColorSpace::SRgb);
    return shared;
}

} // namespace

namespace {

// The rows drawn and compared at a time, as many as fit in comparedRowBytes.
int comparedGroup(const Layout& l)
{
    return int(std::clamp<qsizetype>(comparedRowBytes / (qsizetype(l.width) * 4), 1, l.height));
}

// The first group of rows drawn otherwise than the picture has them: its first row and its
// drawn rows; the bitmap's height when every group is the picture's.
struct FirstChange {
    int row = 0;
    QImage rows;
};

std::optional<FirstChange> firstChange(Pieces& pieces, const QImage& picture, const Layout& l)
{
    const int group = comparedGroup(l);
    for (int first = 0; first < l.height; first += group) {
        std::optional<QImage> rows = pieces.rows(first, std::min(first + group, l.height));
        if (!rows)
            return std::nullopt;
        if (!sameRows(*rows, picture, first))
            return FirstChange{first, std::move(*rows)};
    }
    return FirstChange{l.height, {}};
}

// What is done with a bitmap that is not the document's one picture.
enum class OtherBitmap { drawn, none };

// The picture, shared, when the bitmap is exactly it; else the bitmap drawn, or nothing.
std::optional<QImage> pictureElse(const DocumentModel& document, const ImageProviding& images,
                                  const ExportOptions& options, OtherBitmap other)
{
    const auto planned = layout(document, options);
    if (std::holds_alternative<RenderFailure>(planned))
        return std::nullopt;
    const Layout& l = std::get<Layout>(planned);
    Pieces pieces(document, images, options);
    const QImage picture = soleCandidate(document, pieces.images(), l);
    if (picture.isNull())
        return other == OtherBitmap::drawn ? renderImage(document, images, options) : std::nullopt;
    const std::optional<FirstChange> change = firstChange(pieces, picture, l);
    if (!change)
        return std::nullopt;
    if (change->row == l.height)
        return sharedAsBitmap(picture);
    if (other == OtherBitmap::none)
        return std::nullopt;
    QImage bitmap = largeImage(l.width, l.height, bitmapFormat);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.setColorSpace(QColorSpace::SRgb);
    copyRows(picture, 0, change->row, bitmap, 0);
    copyRows(change->rows, 0, change->rows.height(), bitmap, change->row);
    const int group = comparedGroup(l);
    for (int first = change->row + group; first < l.height; first += group) {
        const std::optional<QImage> rows = pieces.rows(first, std::min(first + group, l.height));
        if (!rows)
            return std::nullopt;
        copyRows(*rows, 0, rows->height(), bitmap, first);
    }
    return bitmap;
}

} // namespace

std::optional<QImage> renderImageSharingPicture(const DocumentModel& document, const ImageProviding& images,
                                                const ExportOptions& options)
{
    return pictureElse(document, images, options, OtherBitmap::drawn);
}

std::optional<QImage> unchangedPicture(const DocumentModel& document, const ImageProviding& images,
                                       const ExportOptions& options)
{
    return pictureElse(document, images, options, OtherBitmap::none);
}

bool writePng(const DocumentModel& document, const ImageProviding& images, const ExportOptions& options, PngSink& sink)
{
    ExportOptions png = options;
    png.format = {ImageType::png};
    const auto size = bitmapSize(document, png);
    if (std::holds_alternative<RenderFailure>(size))
        return false;
    Pieces pieces(document, images, png);
    const PixelSize pixels = std::get<PixelSize>(size);
    return encodePngInBands(
        QSize(int(pixels.width), int(pixels.height)), [&](int first, int end) { return pieces.rows(first, end); },
        ImageCoding::dotsPerInchAt(pixelsPerPoint(document, png)), {}, sink);
}

} // namespace Exporter

Exporter::PixelSize pixelSize(ExportSize size, const DocumentModel& document)
{
    ExportOptions options;
    options.resolution = resolution(size);
    const Rect bounds = canvasBounds(document);
    const double density = exportPixelsPerPoint(document, options, bounds);
    return {roundedInt64(bounds.width() * density), roundedInt64(bounds.height() * density)};
}

} // namespace vorlix
