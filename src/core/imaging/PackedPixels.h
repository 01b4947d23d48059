#pragma once
// Pixels packed into words of 8, 16, 24 or 32 bits, each channel a run of bits given by its
// mask, as an X server hands them out (the visual's masks, the pixmap format's bits per
// pixel and scanline pad, the server's byte order), read into pictures of 8 bits a channel:
// RGB32 where the layout has no alpha, ARGB32_Premultiplied where it has. A channel of n
// bits becomes 8 by rounding v × 255 / (2ⁿ − 1) to the nearest whole number, so that each
// level takes the 8-bit level nearest its intensity, black stays 0 and full 255: 5 bits
// 1 → 8, 16 → 132; 6 bits 1 → 4, 32 → 130; 10 bits 2 → 0, 3 → 1, 514 → 128 (a 10-bit
// screen's two lowest bits are rounded away, as every picture the program keeps, the
// history's PNG included, holds 8 bits a channel). 8-bit channels are copied as they are.
//
// The pictures keep their format's promise (FormatPromise.h) whatever the bytes held: RGB32
// holds 0xFF in its spare byte, and premultiplied colour is lowered to its alpha. Stateless
// once made; callable from any thread.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace vorlix {

struct PackedLayout {
    enum class ByteOrder { leastSignificantFirst, mostSignificantFirst };

    int bitsPerPixel = 32;
    // Each row starts at a multiple of this many bits (X's scanline pad).
    int rowPadBits = 32;
    ByteOrder byteOrder = ByteOrder::leastSignificantFirst;
    std::uint32_t red = 0xff0000;
    std::uint32_t green = 0xff00;
    std::uint32_t blue = 0xff;
    // 0 when the pixels are opaque; then any bits no mask covers are spare.
    std::uint32_t alpha = 0;

    bool operator==(const PackedLayout&) const = default;
};

// Bytes of a row of `width` pixels, its padding included.
std::size_t packedRowBytes(const PackedLayout& layout, int width);

// Reads rows of one layout, with the tables it needs made once.
class PackedPixelReader {
public:
    // nullopt for a layout it cannot read: bits per pixel other than 8, 16, 24 or 32, a row
    // pad that is not a whole number of bytes, an empty colour mask, or a colour or alpha
    // mask that is not one run of bits, is wider than 16 bits, lies beyond the pixel or
    // overlaps another.
    static std::optional<PackedPixelReader> of(const PackedLayout& layout);

    const PackedLayout& layout() const;
    QImage::Format format() const;
    // Reads `pixels` pixels of a row at `from` into `to` (four bytes a pixel, as format() holds them).
    void readRow(uchar* to, const uchar* from, std::size_t pixels) const;

    // What of() works out once for the layout; defined and read in PackedPixels.cpp alone.
    struct Tables;

private:
    explicit PackedPixelReader(std::shared_ptr<const Tables> tables) : m_tables(std::move(tables)) {}

    std::shared_ptr<const Tables> m_tables;
};

} // namespace vorlix
