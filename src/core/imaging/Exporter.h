#pragma once
// The exporter: a whole document drawn into one new bitmap at the export density of
// its options, and that bitmap encoded as PNG or JPEG. Image export, copy, printing,
// pinning, guide steps and every analysis of the finished picture get the document's
// pixels here.
//
// Bitmaps are ARGB32_Premultiplied (the raster engine's own order, which it draws
// into without converting every pixel) in sRGB. Colour handling `source` also renders in
// sRGB: the painter does not convert colours between spaces, so drawing into another
// space would only mislabel the pixels.
//
// Pixels beyond what the raster engine addresses safely in one pass (its fixed-point
// coordinates) are drawn in tiles into the one bitmap; exports too large to hold are
// refused with a reason rather than drawn wrong.
//
// Stateless: the document is drawn with no render cache (only a caller of `renderRows`
// may lend one of its own), so nothing is shared with the canvas and exports may run on
// any thread (several at once), given an ImageProviding that is safe there (the
// ImageStore is).

#include "core/imaging/PngEncoder.h"
#include "core/model/DocumentModel.h"
#include "core/model/ExportOptions.h"
#include "core/model/ExportSize.h"
#include "core/render/ImageProviding.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace vorlix {

namespace Renderer {
class RenderCache;
}

namespace Exporter {

// The longest side and the most bytes an export bitmap may have.
inline constexpr std::int64_t maximumPixelSide = 1 << 18;
inline constexpr std::int64_t maximumBitmapBytes = std::int64_t(2048) << 20;
// The largest tile the renderer draws in one pass, in device pixels per side.
inline constexpr int tileSide = 16384;

enum class RenderFailure {
    emptyCanvas, // the canvas has no width or no height
    invalidSize, // the pixel size is not a finite, positive number
    tooLarge,    // above maximumPixelSide or maximumBitmapBytes
    outOfMemory, // the bitmap could not be allocated
};

// What the user is told, in Italian.
QString failureMessage(RenderFailure failure);

struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const PixelSize&) const = default;
};

// Bitmap pixels per canvas point for the options (the document's canvas bounds are
// measured here).
double pixelsPerPoint(const DocumentModel& document, const ExportOptions& options);

// The bitmap size of `bounds` at `density`: each side rounded half away from zero;
// nothing when a side is not finite or not at least one pixel.
std::optional<PixelSize> pixelSize(const Rect& bounds, double density);

// The size of the bitmap `render` makes, or why it makes none; nothing is drawn.
std::variant<PixelSize, RenderFailure> bitmapSize(const DocumentModel& document, const ExportOptions& options);

// The whole document in a new bitmap, or why there is none.
std::variant<QImage, RenderFailure> render(const DocumentModel& document, const ImageProviding& images,
                                           const ExportOptions& options);
// Rows `first` ... `end` - 1 of the bitmap `render` makes, each pixel exactly as there,
// at the cost of those rows: they are drawn within the whole bitmap's layout, so that
// every stroke, gradient, picture and layer meets the same edges as in the whole render,
// while the other rows are never touched (a large bitmap is mapped memory that costs
// nothing until written). Rows outside the bitmap are left out; a null image when none
// is left. Filtered pieces and darkness answers are taken from `cache` when given (its
// shape pictures are not used), so that rows after rows filter once.
std::variant<QImage, RenderFailure> renderRows(const DocumentModel& document, const ImageProviding& images,
                                               const ExportOptions& options, int first, int end,
                                               Renderer::RenderCache* cache = nullptr);
// The pixels of `area` of the bitmap `render` makes, each exactly as there, drawn as
// renderRows draws its rows but only within the area's columns: a narrow column of many
// rows costs those pixels, not the whole width of its rows. Outside the bitmap is left
// out; a null image when nothing is left.
std::variant<QImage, RenderFailure> renderColumns(const DocumentModel& document, const ImageProviding& images,
                                                  const ExportOptions& options, const QRect& area,
                                                  Renderer::RenderCache* cache = nullptr);
// `render`, with nothing for every failure.
std::optional<QImage> renderImage(const DocumentModel& document, const ImageProviding& images,
                                  const ExportOptions& options);
// renderImage's bitmap; when that is exactly the document's one picture, pixel for pixel
// (a picture with nothing drawn over or around it, at its own size), the picture's own
// memory is handed out instead, read-only (a write copies it first) in the bitmap's format
// and colour space: a large picture is then held once, not twice. Whether it is that
// picture is told by drawing the bitmap group of rows after group and comparing, never
// guessed; a bitmap that is not costs its whole memory, as renderImage's.
std::optional<QImage> renderImageSharingPicture(const DocumentModel& document, const ImageProviding& images,
                                                const ExportOptions& options);
// The document's one picture, handed out as renderImageSharingPicture hands it, when
// renderImage's bitmap is exactly it; nothing otherwise, told at the first group of rows
// that differs, without making a bitmap.
std::optional<QImage> unchangedPicture(const DocumentModel& document, const ImageProviding& images,
                                       const ExportOptions& options);
// renderImage, encoded in the options' format with 72 x the export density as its dots
// per inch. Nothing when rendering or encoding fails.
std::optional<QByteArray> exportImage(const DocumentModel& document, const ImageProviding& images,
                                      const ExportOptions& options);
// Pieces of the bitmap `render` makes, drawn one after another on one thread, each pixel
// exactly as there: rows as renderRows draws them, areas as renderColumns draws them. Each
// image of the document is taken from `images` once for all the pieces (a store that keeps
// no picture beyond its budget would otherwise decode a large one again for every piece),
// and one render cache serves them all. The document and the images must outlive it.
class Pieces {
public:
    Pieces(const DocumentModel& document, const ImageProviding& images, const ExportOptions& options);
    ~Pieces();
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;

    // Nothing when the piece cannot be made or nothing of it lies in the bitmap.
    std::optional<QImage> rows(int first, int end);
    std::optional<QImage> area(const QRect& area);
    // The document's images as the pieces take them, each once.
    const ImageProviding& images() const;

private:
    class ImagesTakenOnce;

    const DocumentModel& m_document;
    std::unique_ptr<ImagesTakenOnce> m_images;
    ExportOptions m_options;
    std::unique_ptr<Renderer::RenderCache> m_cache;
};

// The PNG exportImage makes with a PNG format, byte for byte, written into `sink` as it is
// made: the rows are drawn group by group (Pieces) and each group encoded as it comes
// (encodePngInBands), so that a picture too large to hold twice costs the images of its
// panels and a few groups of rows rather than its whole bitmap. False when the document
// cannot be drawn, a group cannot be made, or the sink stops the writing.
bool writePng(const DocumentModel& document, const ImageProviding& images, const ExportOptions& options, PngSink& sink);

} // namespace Exporter

// The pixel size an export at this size choice has (sRGB PNG, no background override).
Exporter::PixelSize pixelSize(ExportSize size, const DocumentModel& document);

} // namespace vorlix
