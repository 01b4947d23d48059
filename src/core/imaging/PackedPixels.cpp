/*
 * Converts rows of packed pixels described by a PackedLayout (bits per pixel, byte order, channel
 * masks, row padding) into RGB32 or premultiplied ARGB32. PackedPixelReader::of checks the layout
 * once, builds Tables and picks a road; readRow then sends each row along that road and byte order
 * to a templated loop. Layouts already in Qt's word order go through FormatPromise's copies, 8-
 * and 16-bit pixels through one table of every value, opaque even 8- or 10-bit channels through
 * arithmetic, the rest through a table per channel. Tables are not changed after of and are shared
 * by copies of a reader.
 */
#include "core/imaging/PackedPixels.h"

#include "core/imaging/FormatPromise.h"
#include "core/render/VectorClones.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace vorlix {

namespace {

// Storing a 32-bit ARGB value with memcpy puts blue in the first byte only on a little-endian
// host.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 and ARGB32 hold blue in their first byte");

// How a layout's rows are read: the usual 32-bit layouts as they are, those of at most 16
// bits a pixel through one table of every pixel value, opaque ones whose colour channels are
// all of 8 or all of 10 bits by arithmetic the compiler vectorises, the others channel by
// channel through a table each.
enum class Road { opaqueWords, premultipliedWords, wholePixels, evenChannels, channels };

// A channel's reading as plain values, kept in registers through a row: a pixel stored into
// the picture could otherwise be taken to change the tables' own fields, read again for each
// pixel then.
struct ChannelReading {
    const std::uint8_t* eightBit;
    int shift;
    std::uint32_t levels;

    std::uint32_t operator()(std::uint32_t pixel) const { return eightBit[(pixel >> shift) & levels]; }
};

// One channel: its bits at `shift`, each of its levels as 8 bits.
struct Channel {
    int shift = 0;
    std::uint32_t levels = 0; // the channel's largest value, 2ⁿ − 1
    std::vector<std::uint8_t> eightBit;

    ChannelReading reading() const { return {eightBit.data(), shift, levels}; }
    std::uint32_t read(std::uint32_t pixel) const { return reading()(pixel); }
};

// The channel a mask gives; nullopt when the mask is empty, not one run of bits or wider
// than 16 bits.
std::optional<Channel> channelOf(std::uint32_t mask)
{
    // shift is the lowest set bit; levels is the mask moved down to bit 0. levels + 1 is a power
    // of two only when the bits are one run: mask 0x7e0 gives shift 5 and levels 0x3f, accepted;
    // mask 0x5 gives 5 & 6 = 4, refused. More than 16 bits would need a table above 65,536
    // entries.
    if (mask == 0)
        return std::nullopt;
    const int shift = std::countr_zero(mask);
    const std::uint32_t levels = mask >> shift;
    if ((levels & (levels + 1)) != 0 || std::popcount(levels) > 16)
        return std::nullopt;
    Channel channel{.shift = shift, .levels = levels, .eightBit = std::vector<std::uint8_t>(levels + 1)};
    for (std::uint32_t v = 0; v <= levels; ++v)
        channel.eightBit[v] = std::uint8_t((std::uint64_t(v) * 255 + levels / 2) / levels);
    return channel;
}

} // namespace

struct PackedPixelReader::Tables {
    PackedLayout layout;
    Road road = Road::channels;
    int evenWidth = 0; // the bits of each colour channel, on the road of even channels
    bool alpha = false;
    std::array<Channel, 3> colour; // red, green, blue
    Channel opacity;               // read only where `alpha`
    // Indexed by the whole packed value; filled only on the road of whole pixels.
    std::vector<std::uint32_t> wholePixels;

    // The picture's pixel for a packed one, keeping its format's promise.
    std::uint32_t pixel(std::uint32_t packed) const
    {
        const std::uint32_t r = colour[0].read(packed);
        const std::uint32_t g = colour[1].read(packed);
        const std::uint32_t b = colour[2].read(packed);
        // Opaque layouts get alpha 255 and their colour unchanged.
        if (!alpha)
            return 0xff000000u | r << 16 | g << 8 | b;
        const std::uint32_t a = opacity.read(packed);
        // Colour is not multiplied by alpha, only capped at it, so every channel stays at or below
        // alpha as ARGB32_Premultiplied requires: red 200 with alpha 128 is stored as 128.
        return a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
    }
};

namespace {

template <int bytes, PackedLayout::ByteOrder order>
std::uint32_t loadPacked(const uchar* at)
{
    // Three bytes are assembled by hand, having no integer type: bytes 01 02 03 read 0x030201
    // least significant first, 0x010203 most significant first.
    constexpr bool lsb = order == PackedLayout::ByteOrder::leastSignificantFirst;
    if constexpr (bytes == 1) {
        return at[0];
    } else if constexpr (bytes == 2) {
        return lsb ? qFromLittleEndian<std::uint16_t>(at) : qFromBigEndian<std::uint16_t>(at);
    } else if constexpr (bytes == 3) {
        return lsb ? std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16
                   : std::uint32_t(at[0]) << 16 | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]);
    } else {
        return lsb ? qFromLittleEndian<std::uint32_t>(at) : qFromBigEndian<std::uint32_t>(at);
    }
}

// memcpy makes no assumption about the alignment of `to`.
void storePixel(uchar* at, std::uint32_t pixel) { std::memcpy(at, &pixel, sizeof pixel); }

template <int bytes, PackedLayout::ByteOrder order>
void readWholePixels(const std::uint32_t* table, uchar* to, const uchar* from, std::size_t pixels)
{
    // The table has 2^bits entries, so any 8- or 16-bit packed value indexes within it.
    for (std::size_t i = 0; i < pixels; ++i)
        storePixel(to + i * 4, table[loadPacked<bytes, order>(from + i * bytes)]);
}

template <int bytes, PackedLayout::ByteOrder order, bool alpha>
void readChannels(const PackedPixelReader::Tables& tables, uchar* to, const uchar* from, std::size_t pixels)
{
    const ChannelReading red = tables.colour[0].reading();
    const ChannelReading green = tables.colour[1].reading();
    const ChannelReading blue = tables.colour[2].reading();
    const ChannelReading opacity = tables.opacity.reading();
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t packed = loadPacked<bytes, order>(from + i * bytes);
        const std::uint32_t r = red(packed);
        const std::uint32_t g = green(packed);
        const std::uint32_t b = blue(packed);
        if constexpr (alpha) {
            const std::uint32_t a = opacity(packed);
            storePixel(to + i * 4, a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a));
        } else {
            storePixel(to + i * 4, 0xff000000u | r << 16 | g << 8 | b);
        }
    }
}

// Colour channels of `width` bits each: rounding to 8 bits divides by a constant, which the
// compiler turns into multiplications on several pixels at once.
template <int bytes, PackedLayout::ByteOrder order, int width>
VORLIX_VECTOR_CLONES void readEvenChannels(const PackedPixelReader::Tables& tables, uchar* to, const uchar* from,
                                           std::size_t pixels)
{
    constexpr std::uint32_t largest = (1u << width) - 1;
    // The rounding channelOf uses, but with a constant divisor: for 10 bits, level 512 gives
    // (130,560 + 511) / 1,023 = 128.
    const auto eightBit = [](std::uint32_t level) { return (level * 255 + largest / 2) / largest; };
    const int red = tables.colour[0].shift;
    const int green = tables.colour[1].shift;
    const int blue = tables.colour[2].shift;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t packed = loadPacked<bytes, order>(from + i * bytes);
        storePixel(to + i * 4, 0xff000000u | eightBit(packed >> red & largest) << 16 |
                                   eightBit(packed >> green & largest) << 8 | eightBit(packed >> blue & largest));
    }
}

template <int bytes, PackedLayout::ByteOrder order>
void readChannelsOf(const PackedPixelReader::Tables& tables, uchar* to, const uchar* from, std::size_t pixels)
{
    // Even channels are only ever 8 or 10 bits wide, so the second branch is the 10-bit one.
    if (tables.road == Road::evenChannels && tables.evenWidth == 8)
        readEvenChannels<bytes, order, 8>(tables, to, from, pixels);
    else if (tables.road == Road::evenChannels)
        readEvenChannels<bytes, order, 10>(tables, to, from, pixels);
    else if (tables.alpha)
        readChannels<bytes, order, true>(tables, to, from, pixels);
    else
        readChannels<bytes, order, false>(tables, to, from, pixels);
}

template <PackedLayout::ByteOrder order>
void readRowInOrder(const PackedPixelReader::Tables& tables, uchar* to, const uchar* from, std::size_t pixels)
{
    // 8- and 16-bit layouts are always on the road of whole pixels, since of chooses it for any
    // layout of at most 16 bits; 32 bits falls to the default.
    switch (tables.layout.bitsPerPixel) {
    case 8:
        return readWholePixels<1, order>(tables.wholePixels.data(), to, from, pixels);
    case 16:
        return readWholePixels<2, order>(tables.wholePixels.data(), to, from, pixels);
    case 24:
        return readChannelsOf<3, order>(tables, to, from, pixels);
    default:
        return readChannelsOf<4, order>(tables, to, from, pixels);
    }
}

bool usualWords(const PackedLayout& layout)
{
    // Little-endian 32-bit words with red, green and blue in bytes 2, 1 and 0: the bytes Qt's
    // RGB32 and ARGB32 hold on this host.
    return layout.bitsPerPixel == 32 && layout.byteOrder == PackedLayout::ByteOrder::leastSignificantFirst &&
           layout.red == 0xff0000 && layout.green == 0xff00 && layout.blue == 0xff;
}

} // namespace

std::size_t packedRowBytes(const PackedLayout& layout, int width)
{
    const auto pad = std::size_t(layout.rowPadBits);
    // Bits per row rounded up to a multiple of rowPadBits, then bytes: 3 pixels of 24 bits padded
    // to 32 are 72 bits, rounded to 96, so 12 bytes.
    return (std::size_t(width) * std::size_t(layout.bitsPerPixel) + pad - 1) / pad * pad / 8;
}

std::optional<PackedPixelReader> PackedPixelReader::of(const PackedLayout& layout)
{
    const int bits = layout.bitsPerPixel;
    // Only whole-byte pixel sizes, and rows padded to whole bytes, are read.
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || layout.rowPadBits <= 0 || layout.rowPadBits % 8 != 0)
        return std::nullopt;
    // The bits a pixel holds; 32 is spelt out because shifting 1u by 32 is undefined.
    const std::uint32_t pixelBits = bits == 32 ? 0xffffffffu : (1u << bits) - 1;
    const std::array masks{layout.red, layout.green, layout.blue, layout.alpha};
    std::uint32_t used = 0;
    // Every mask must lie within the pixel and overlap no other; a zero alpha mask passes.
    for (const std::uint32_t mask : masks) {
        if ((mask & ~pixelBits) != 0 || (mask & used) != 0)
            return std::nullopt;
        used |= mask;
    }
    auto tables = std::make_shared<Tables>();
    tables->layout = layout;
    tables->alpha = layout.alpha != 0;
    // All three colour channels must be single runs; a zero colour mask refuses the layout.
    for (std::size_t c = 0; c < tables->colour.size(); ++c) {
        std::optional<Channel> channel = channelOf(masks[c]);
        if (!channel)
            return std::nullopt;
        tables->colour[c] = std::move(*channel);
    }
    if (tables->alpha) {
        std::optional<Channel> channel = channelOf(layout.alpha);
        if (!channel)
            return std::nullopt;
        tables->opacity = std::move(*channel);
    }
    // An alpha mask of the usual words anywhere but the top byte leaves them to the channel
    // tables.
    if (usualWords(layout) && (layout.alpha == 0 || layout.alpha == 0xff000000u)) {
        tables->road = tables->alpha ? Road::premultipliedWords : Road::opaqueWords;
    } else if (bits <= 16) {
        tables->road = Road::wholePixels;
        // Built once per reader: 65,536 four-byte entries (256 KiB) for 16 bits.
        tables->wholePixels.resize(std::size_t(1) << bits);
        for (std::uint32_t packed = 0; packed < tables->wholePixels.size(); ++packed)
            tables->wholePixels[packed] = tables->pixel(packed);
    } else if (const int width = std::popcount(layout.red); !tables->alpha && (width == 8 || width == 10) &&
                                                            std::popcount(layout.green) == width &&
                                                            std::popcount(layout.blue) == width) {
        tables->road = Road::evenChannels;
        tables->evenWidth = width;
    } else {
        tables->road = Road::channels;
    }
    // The tables are held by shared pointer, so copies of the reader share them.
    return PackedPixelReader(std::move(tables));
}

const PackedLayout& PackedPixelReader::layout() const { return m_tables->layout; }

QImage::Format PackedPixelReader::format() const
{
    // The format follows from the alpha mask alone, matching what pixel() and the loops produce.
    return m_tables->alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

void PackedPixelReader::readRow(uchar* to, const uchar* from, std::size_t pixels) const
{
    const Tables& tables = *m_tables;
    switch (tables.road) {
    case Road::opaqueWords:
        return FormatPromise::copyOpaque(to, from, pixels);
    case Road::premultipliedWords:
        return FormatPromise::copyPremultiplied(to, from, pixels);
    case Road::wholePixels:
    case Road::evenChannels:
    case Road::channels:
        break;
    }
    // The byte order is chosen once per row, so each loop is compiled for one order.
    if (tables.layout.byteOrder == PackedLayout::ByteOrder::leastSignificantFirst)
        readRowInOrder<PackedLayout::ByteOrder::leastSignificantFirst>(tables, to, from, pixels);
    else
        readRowInOrder<PackedLayout::ByteOrder::mostSignificantFirst>(tables, to, from, pixels);
}

} // namespace vorlix
