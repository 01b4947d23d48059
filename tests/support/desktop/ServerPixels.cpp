/*
 * Finds a TrueColor visual of the server, by id or by depth, and records its channel masks, pixel
 * size, row pad and byte order in a ServerVisual, which every packing and reading function here
 * takes. Colours become 32-bit pixel values channel by channel. packedRows lays those values out
 * as padded rows in the server's byte order, and readRows reverses it. Nothing is kept between
 * calls; desktopRootVisual opens its own connection and closes it before returning.
 */
#include "support/desktop/ServerPixels.h"

#include "support/desktop/Desktop.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace vorlix::test {

namespace {

// Shifting 1u by 32 is undefined, so 32 or more bits a pixel give the full word; 16 bits a pixel
// give 0xffff.
std::uint32_t pixelBits(const ServerVisual& visual)
{
    return visual.bitsPerPixel >= 32 ? 0xffffffffu : (1u << visual.bitsPerPixel) - 1;
}

// At depth 24 with 32 bits a pixel this is 0xff000000; at depth 32 alpha takes those bits and this
// is 0.
std::uint32_t spareBits(const ServerVisual& visual)
{
    return pixelBits(visual) & ~(visual.red | visual.green | visual.blue | visual.alpha);
}

// An 8-bit level in the channel of `mask`, as X clients widen it: to 16 bits, then the top
// bits the channel has.
std::uint32_t packedChannel(int level, std::uint32_t mask)
{
    // A channel the visual lacks gets no bits.
    if (mask == 0)
        return 0;
    const int bits = std::popcount(mask);
    // For a 5-bit channel, 255 × 257 = 65535 shifted right by 11 is 31, and 128 gives 16; the
    // result then moves up to the mask's lowest bit.
    return (std::uint32_t(level) * 257 >> (16 - bits)) << std::countr_zero(mask);
}

int readChannel(std::uint32_t pixel, std::uint32_t mask)
{
    // For mask 0xf800 the largest value is 31, and 16 reads as round(16 × 255 / 31) = 132.
    const std::uint32_t largest = mask >> std::countr_zero(mask);
    return int(std::lround(double((pixel & mask) >> std::countr_zero(mask)) * 255.0 / double(largest)));
}

std::size_t rowBytes(const ServerVisual& visual, int width)
{
    const auto pad = std::size_t(visual.rowPadBits);
    // 3 pixels of 24 bits are 72 bits, which round up to 96 on a 32-bit pad, so 12 bytes.
    return (std::size_t(width) * std::size_t(visual.bitsPerPixel) + pad - 1) / pad * pad / 8;
}

std::optional<ServerVisual> findVisual(xcb_connection_t* connection, xcb_visualid_t id, int depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        for (auto types = xcb_depth_visuals_iterator(depths.data); types.rem; xcb_visualtype_next(&types)) {
            const xcb_visualtype_t& type = *types.data;
            // With an id, only that visual matches; with id 0, any visual of `depth` does.
            if ((id != 0 && type.visual_id != id) || (id == 0 && depths.data->depth != depth))
                continue;
            // A visual named by id that is not TrueColor ends the search, while one found by depth
            // is skipped for the next.
            if (type._class != XCB_VISUAL_CLASS_TRUE_COLOR) {
                if (id != 0)
                    return std::nullopt;
                continue;
            }
            ServerVisual visual{.id = type.visual_id,
                                .depth = depths.data->depth,
                                .mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST,
                                .red = type.red_mask,
                                .green = type.green_mask,
                                .blue = type.blue_mask};
            const std::uint32_t depthBits = visual.depth >= 32 ? 0xffffffffu : (1u << visual.depth) - 1;
            // Depth bits outside red, green and blue count as alpha: 0xff000000 at depth 32, none
            // at depth 24.
            visual.alpha = depthBits & ~(visual.red | visual.green | visual.blue);
            // The last pixmap format of this depth sets pixel size and row pad; with none, both
            // stay 0.
            for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
                if (formats.data->depth == visual.depth) {
                    visual.bitsPerPixel = formats.data->bits_per_pixel;
                    visual.rowPadBits = formats.data->scanline_pad;
                }
            return visual;
        }
    return std::nullopt;
}

} // namespace

std::optional<ServerVisual> serverVisual(xcb_connection_t* connection, xcb_visualid_t visual)
{
    return findVisual(connection, visual, 0);
}

std::optional<ServerVisual> serverVisualOfDepth(xcb_connection_t* connection, int depth)
{
    return findVisual(connection, 0, depth);
}

ServerVisual rootVisual(xcb_connection_t* connection)
{
    const std::optional<ServerVisual> visual =
        serverVisual(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root_visual);
    if (!visual)
        throw std::runtime_error("the test's X server has a root visual that is not TrueColor");
    return *visual;
}

ServerVisual desktopRootVisual()
{
    xcb_connection_t* connection = xcb_connect(processDesktop().displayName().toLatin1().constData(), nullptr);
    const ServerVisual visual = rootVisual(connection);
    xcb_disconnect(connection);
    return visual;
}

std::uint32_t packedColour(QRgb colour, const ServerVisual& visual, std::uint8_t spare)
{
    std::uint32_t pixel = packedChannel(qRed(colour), visual.red) | packedChannel(qGreen(colour), visual.green) |
                          packedChannel(qBlue(colour), visual.blue) | packedChannel(qAlpha(colour), visual.alpha);
    // Spare bits get the top bits of `spare`, so at depth 24 the fourth byte holds `spare` itself
    // (128 × 257 >> 8 = 128).
    if (const std::uint32_t mask = spareBits(visual))
        pixel |= packedChannel(spare, mask);
    return pixel;
}

QRgb readPixel(std::uint32_t pixel, const ServerVisual& visual)
{
    // A visual without alpha reads as opaque.
    return qRgba(readChannel(pixel, visual.red), readChannel(pixel, visual.green), readChannel(pixel, visual.blue),
                 visual.alpha ? readChannel(pixel, visual.alpha) : 255);
}

QByteArray packedRows(const std::vector<std::uint32_t>& pixels, int width, const ServerVisual& visual)
{
    const int bytes = visual.bitsPerPixel / 8;
    const std::size_t stride = rowBytes(visual, width);
    // A last row shorter than `width` is dropped, and the pad bytes after each row stay zero.
    const std::size_t rows = pixels.size() / std::size_t(width);
    QByteArray packed(qsizetype(stride * rows), '\0');
    for (std::size_t y = 0; y < rows; ++y) {
        auto* to = reinterpret_cast<uchar*>(packed.data()) + y * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[y * std::size_t(width) + std::size_t(x)];
            // Least significant byte first writes 0x00ff8040 as 40 80 ff 00; most significant
            // first reverses that order.
            for (int b = 0; b < bytes; ++b)
                to[x * bytes + b] = uchar(pixel >> (visual.mostSignificantFirst ? 8 * (bytes - 1 - b) : 8 * b));
        }
    }
    return packed;
}

QByteArray packedRows(const QImage& picture, const ServerVisual& visual)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(picture.width()) * std::size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // Channels go in as stored, so a premultiplied picture stays premultiplied in the pixel.
        for (int x = 0; x < picture.width(); ++x)
            pixels.push_back(packedColour(row[x], visual, std::uint8_t(qAlpha(row[x]))));
    }
    return packedRows(pixels, picture.width(), visual);
}

QImage readRows(const QByteArray& bytes, int width, int rows, const ServerVisual& visual)
{
    const int size = visual.bitsPerPixel / 8;
    const std::size_t stride = rowBytes(visual, width);
    if (std::size_t(bytes.size()) < stride * std::size_t(rows))
        return {};
    QImage picture(width, rows, visual.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        const auto* from = reinterpret_cast<const uchar*>(bytes.constData()) + std::size_t(y) * stride;
        auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            // Bytes are gathered in the same order packedRows writes them, so the two undo each
            // other for the same visual.
            for (int b = 0; b < size; ++b)
                pixel |= std::uint32_t(from[x * size + b])
                         << (visual.mostSignificantFirst ? 8 * (size - 1 - b) : 8 * b);
            to[x] = readPixel(pixel, visual);
        }
    }
    return picture;
}

QImage asShown(const QImage& picture, const ServerVisual& visual)
{
    QImage shown = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            row[x] = readPixel(packedColour(row[x] | 0xff000000u, visual), visual) | 0xff000000u;
    }
    return shown;
}

} // namespace vorlix::test
