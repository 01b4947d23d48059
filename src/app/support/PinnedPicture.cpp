/*
 * Decides what a pin keeps of a drawing's picture. With no pixel size it keeps nothing. A picture
 * of up to `heldPixels` pixels is rendered whole. Beyond that, the document's unchanged picture is
 * kept if there is one; otherwise the picture is rendered at a reduced scale and the drawing is
 * kept so that a copy can render it whole.
 */
#include "app/support/PinnedPicture.h"

#include "core/imaging/Exporter.h"

#include <cmath>
#include <variant>

namespace vorlix {

std::optional<PinnedPicture> pinnedPicture(const Pasteboard::Drawing& drawing, qsizetype heldPixels)
{
    const auto size = Exporter::bitmapSize(drawing.document, drawing.options);
    const auto* pixels = std::get_if<Exporter::PixelSize>(&size);
    if (!pixels)
        return std::nullopt;
    // The product is taken in doubles so that width times height cannot overflow an integer.
    const double count = double(pixels->width) * double(pixels->height);
    if (count <= double(heldPixels)) {
        std::optional<QImage> drawn =
            Exporter::renderImageSharingPicture(drawing.document, *drawing.images, drawing.options);
        if (!drawn)
            return std::nullopt;
        return PinnedPicture{std::move(*drawn), std::nullopt};
    }
    if (std::optional<QImage> picture = Exporter::unchangedPicture(drawing.document, *drawing.images, drawing.options))
        return PinnedPicture{std::move(*picture), std::nullopt};
    ExportOptions reduced = drawing.options;
    // The scale is multiplied by the square root so that the pixel area shrinks by
    // heldPixels/count. For example, 8192×8192 is 67,108,864 pixels; with 16,777,216 held, the
    // factor is sqrt(0.25) = 0.5, which gives 4096×4096.
    reduced.resolution = ExportOptions::Scale{Exporter::pixelsPerPoint(drawing.document, drawing.options) *
                                              std::sqrt(double(heldPixels) / count)};
    std::optional<QImage> shown = Exporter::renderImage(drawing.document, *drawing.images, reduced);
    if (!shown)
        return std::nullopt;
    return PinnedPicture{std::move(*shown), drawing};
}

} // namespace vorlix
