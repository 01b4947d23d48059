// Pixels packed as X servers pack them, read into pictures of 8 bits a channel: each level
// of a channel of any width becomes the nearest 8-bit level, bytes are read in the server's
// order and rows at their pad, the pictures keep their format's promise, and layouts that
// cannot be read are refused.

#include "core/imaging/PackedPixels.h"
#include "core/imaging/FormatPromise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

using namespace vorlix;

namespace {

using Order = PackedLayout::ByteOrder;

// Red in the top five bits, green in the middle six and blue in the low five. Fields not named
// keep the layout's defaults: rgb888{} reads as 32 bits a pixel with 8-bit red, green and blue,
// least significant byte first, rows padded to 32 bits.
constexpr PackedLayout rgb565{.bitsPerPixel = 16, .red = 0xf800, .green = 0x7e0, .blue = 0x1f};
constexpr PackedLayout rgb555{.bitsPerPixel = 16, .red = 0x7c00, .green = 0x3e0, .blue = 0x1f};
// Ten bits a channel, with the top two bits of the 32 spare.
constexpr PackedLayout rgb101010{.red = 0x3ff00000, .green = 0xffc00, .blue = 0x3ff};
constexpr PackedLayout bgr101010{.red = 0x3ff, .green = 0xffc00, .blue = 0x3ff00000};
constexpr PackedLayout rgb888{};
constexpr PackedLayout argb8888{.alpha = 0xff000000};
// Red sits in the lowest byte, so the packed value 0x0000ff is pure red.
constexpr PackedLayout bgr888In24Bits{.bitsPerPixel = 24, .red = 0xff, .green = 0xff00, .blue = 0xff0000};
// A single alpha bit in the top of 16: a pixel is either fully clear or fully opaque.
constexpr PackedLayout argb1555{.bitsPerPixel = 16, .red = 0x7c00, .green = 0x3e0, .blue = 0x1f, .alpha = 0x8000};
constexpr PackedLayout rgb332{.bitsPerPixel = 8, .red = 0xe0, .green = 0x1c, .blue = 0x03};
// Eleven, eleven and ten bits fill all 32 bits, leaving none spare.
constexpr PackedLayout rgb111110{.red = 0xffe00000, .green = 0x1ffc00, .blue = 0x3ff};

// One row of `values` packed as `layout` holds them, in its byte order, padded.
std::vector<uchar> packedRow(const PackedLayout& layout, const std::vector<std::uint32_t>& values)
{
    // Whole bytes a pixel: 16 bits give 2 and 24 bits give 3.
    const int bytes = layout.bitsPerPixel / 8;
    // Every byte starts as 0xee, so whatever the pixels leave over in the pad is junk the reader
    // must not read as a pixel.
    std::vector<uchar> row(packedRowBytes(layout, int(values.size())), 0xee); // the pad holds junk
    for (std::size_t i = 0; i < values.size(); ++i)
        for (int b = 0; b < bytes; ++b) {
            // Least significant first puts bits 0 to 7 in the pixel's first byte; most significant
            // first puts the top byte there. For example, 0xf800 in 16 bits becomes f8 00 most
            // significant first and 00 f8 otherwise.
            const int shift = layout.byteOrder == Order::leastSignificantFirst ? 8 * b : 8 * (bytes - 1 - b);
            row[i * std::size_t(bytes) + std::size_t(b)] = uchar(values[i] >> shift);
        }
    return row;
}

// `rows` of packed values read into a picture, one row at a time from a buffer of rows
// `packedRowBytes` apart.
QImage read(const PackedLayout& layout, const std::vector<std::vector<std::uint32_t>>& rows)
{
    // A refused layout gives no reader; the failure is recorded and an empty picture is returned
    // so the test can carry on.
    const std::optional<PackedPixelReader> reader = PackedPixelReader::of(layout);
    if (!reader) {
        ADD_FAILURE() << "the layout is refused";
        return {};
    }
    // The width comes from the first row, so every row is taken to hold as many values as that
    // one.
    const int width = int(rows.front().size());
    std::vector<uchar> packed;
    for (const std::vector<std::uint32_t>& row : rows) {
        const std::vector<uchar> bytes = packedRow(layout, row);
        packed.insert(packed.end(), bytes.begin(), bytes.end());
    }
    // The reader picks the picture's format, which is why the checks below can ask for it.
    QImage picture(width, int(rows.size()), reader->format());
    // Rows start packedRowBytes apart, so the reader must stop after `width` pixels and leave the
    // pad unread.
    for (int y = 0; y < picture.height(); ++y)
        reader->readRow(picture.scanLine(y), packed.data() + std::size_t(y) * packedRowBytes(layout, width),
                        std::size_t(width));
    return picture;
}

// Reads four bytes a pixel, which holds for the 32-bit formats these tests get back.
QRgb pixelOf(const QImage& picture, int x, int y = 0)
{
    return reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
}

// The value of `level` in the channel of `mask`.
std::uint32_t inChannel(std::uint32_t mask, std::uint32_t level) { return level << std::countr_zero(mask) & mask; }

// Each anchor is a level worked by hand. For example, level 16 of 5 bits is 16 × 255 / 31 ≈ 131.6,
// so 132; level 32 of 6 bits is ≈ 129.5, so 130; and 514 of 10 bits is ≈ 128.1, so 128.
TEST(PackedPixels, EachLevelOfAChannelBecomesTheNearest8BitLevel)
{
    struct Anchor {
        const char* what;
        PackedLayout layout;
        std::uint32_t packed;
        QRgb expected;
    };
    // In 0b101'110'01 red is 5 of 7 (182), green 6 of 7 (219) and blue 1 of 3 (85).
    const Anchor anchors[] = {
        {"5 bits: 1", rgb565, 1u << 11, qRgb(8, 0, 0)},
        {"5 bits: 16", rgb565, 16, qRgb(0, 0, 132)},
        {"6 bits: 1 and 32", rgb565, 1u << 5 | 31u << 11, qRgb(255, 4, 0)},
        {"6 bits: 32", rgb565, 32u << 5, qRgb(0, 130, 0)},
        {"10 bits: 2, 3 and 514", rgb101010, 2u << 20 | 3u << 10 | 514, qRgb(0, 1, 128)},
        {"10 bits: 1023, 512 and 1", rgb101010, 1023u << 20 | 512u << 10 | 1, qRgb(255, 128, 0)},
        {"3 and 2 bits", rgb332, 0b101'110'01, qRgb(182, 219, 85)},
        {"8 bits as they are", rgb888, 0x017f80, qRgb(1, 127, 128)},
    };
    for (const Anchor& a : anchors) {
        SCOPED_TRACE(a.what);
        EXPECT_EQ(pixelOf(read(a.layout, {{a.packed}}), 0), a.expected);
    }

    // Every level of every channel, against its intensity rounded.
    for (const PackedLayout& layout : {rgb565, rgb555, rgb101010, bgr101010, bgr888In24Bits, rgb332, rgb111110}) {
        const std::uint32_t masks[] = {layout.red, layout.green, layout.blue};
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "mask " << std::hex << masks[c]);
            // The channel's highest level, such as 0xf800 >> 11 = 31.
            const std::uint32_t levels = masks[c] >> std::countr_zero(masks[c]);
            std::vector<std::uint32_t> ramp;
            for (std::uint32_t level = 0; level <= levels; ++level)
                ramp.push_back(inChannel(masks[c], level));
            const QImage picture = read(layout, {ramp});
            for (std::uint32_t level = 0; level <= levels; ++level) {
                const QRgb pixel = pixelOf(picture, int(level));
                const int channels[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
                // The expected 8-bit level is the level's share of 255, rounded to the nearest
                // whole number.
                ASSERT_EQ(channels[c], std::lround(level * 255.0 / levels)) << "level " << level;
                // Channels are never negative, so a sum of zero means the other two stay dark.
                // ASSERT stops at the first wrong level rather than reporting thousands of them.
                ASSERT_EQ(channels[(c + 1) % 3] + channels[(c + 2) % 3], 0) << "level " << level;
            }
        }
    }
}

TEST(PackedPixels, BytesAreReadInTheServersOrderAndRowsFromTheirPad)
{
    // Copies the layout and turns it to most significant byte first.
    const auto msb = [](PackedLayout layout) {
        layout.byteOrder = Order::mostSignificantFirst;
        return layout;
    };
    // Three pixels a row: 16-bit rows end 2 bytes short of the 32-bit pad, 24-bit ones 3.
    const std::vector<std::vector<std::uint32_t>> rows565{{0xf800, 0x07e0, 0x001f}, {0xffff, 0x0000, 0x8410}};
    // 0x203040 packed blue-green-red reads as red 0x40, green 0x30, blue 0x20.
    const std::vector<std::vector<std::uint32_t>> rowsBgr{{0x0000ff, 0x00ff00, 0xff0000}, {0x203040, 0, 0xffffff}};
    // 0x8410 in 5-6-5 holds red 16, green 32 and blue 16, which read as 132, 130 and 132.
    const std::vector<std::vector<QRgb>> primaries{{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                                   {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(132, 130, 132)}};
    const std::vector<std::vector<QRgb>> bgrPrimaries{{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                                      {qRgb(0x40, 0x30, 0x20), qRgb(0, 0, 0), qRgb(255, 255, 255)}};
    struct Case {
        const char* what;
        PackedLayout layout;
        std::vector<std::vector<std::uint32_t>> packed;
        std::vector<std::vector<QRgb>> expected;
    };
    const Case cases[] = {
        {"5-6-5, least significant byte first", rgb565, rows565, primaries},
        {"5-6-5, most significant byte first", msb(rgb565), rows565, primaries},
        {"blue-green-red in 24 bits, least significant first", bgr888In24Bits, rowsBgr, bgrPrimaries},
        {"blue-green-red in 24 bits, most significant first", msb(bgr888In24Bits), rowsBgr, bgrPrimaries},
        {"blue-green-red in 24 bits on a 16-bit pad",
         [] {
             PackedLayout layout = bgr888In24Bits;
             // Three 24-bit pixels take 72 bits, which a 16-bit pad rounds up to 10 bytes rather
             // than 12.
             layout.rowPadBits = 16;
             return layout;
         }(),
         rowsBgr, bgrPrimaries},
        {"the usual 32 bits, most significant first",
         msb(rgb888),
         {{0xff0000, 0x00ff00, 0x0000ff}, {0x123456, 0, 0xffffff}},
         {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
          {qRgb(0x12, 0x34, 0x56), qRgb(0, 0, 0), qRgb(255, 255, 255)}}},
        {"10-10-10 most significant first",
         msb(rgb101010),
         {{0x3ff00000, 0x000ffc00, 0x000003ff}, {0x3fffffff, 0, 0x20080200}},
         {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
          {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage picture = read(c.layout, c.packed);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pixelOf(picture, x, y), c.expected[std::size_t(y)][std::size_t(x)])
                    << std::hex << "at " << x << ", " << y << ": " << pixelOf(picture, x, y);
    }
    // 3 × 16 = 48 bits pad to 64, so 8 bytes; 72 bits pad to 96 and 40 bits to 64.
    EXPECT_EQ(packedRowBytes(rgb565, 3), 8u);
    EXPECT_EQ(packedRowBytes(bgr888In24Bits, 3), 12u);
    EXPECT_EQ(packedRowBytes(rgb101010, 3), 12u);
    EXPECT_EQ(packedRowBytes(rgb332, 5), 8u);
}

// Spare bits set or clear, colour above alpha: whatever the bytes hold, the picture keeps
// its format's promise, and the colour within it is the layout's.
TEST(PackedPixels, PicturesKeepTheirFormatsPromise)
{
    struct Case {
        const char* what;
        PackedLayout layout;
        std::vector<std::uint32_t> packed;
        QImage::Format format;
        std::vector<QRgb> expected;
    };
    // In a 32-bit RGB picture the top byte is always 0xff, whatever the spare byte held.
    const Case cases[] = {
        {"the usual 32 bits, the spare byte 0 or junk",
         rgb888,
         {0x00102030, 0x7f102030},
         QImage::Format_RGB32,
         {0xff102030, 0xff102030}},
        {"10-10-10 with its two spare bits set",
         rgb101010,
         {0xc0000000 | 0x3ff00000, 0x40000000 | 0x3ff},
         QImage::Format_RGB32,
         {0xffff0000, 0xff0000ff}},
        {"alpha, the colour above it",
         argb8888,
         {0x80ff4020, 0x00010203, 0xff102030},
         QImage::Format_ARGB32_Premultiplied,
         {0x80804020, 0x00000000, 0xff102030}},
        {"alpha, the colour above it, most significant first",
         [] {
             PackedLayout layout = argb8888;
             layout.byteOrder = Order::mostSignificantFirst;
             return layout;
         }(),
         {0x80ff4020, 0x00010203},
         QImage::Format_ARGB32_Premultiplied,
         {0x80804020, 0x00000000}},
        {"a single bit of alpha",
         argb1555,
         {0x7fff, 0xffff, 0x8000 | 0x10 << 10},
         QImage::Format_ARGB32_Premultiplied,
         {0x00000000, 0xffffffff, 0xff840000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage picture = read(c.layout, {c.packed});
        EXPECT_EQ(picture.format(), c.format);
        // nullopt means no pixel was found that breaks the rule of the picture's format.
        EXPECT_EQ(FormatPromise::firstBreach(picture), std::nullopt);
        for (std::size_t x = 0; x < c.expected.size(); ++x)
            EXPECT_EQ(pixelOf(picture, int(x)), c.expected[x]) << std::hex << pixelOf(picture, int(x));
    }
}

TEST(PackedPixels, LayoutsThatCannotBeReadAreRefused)
{
    // Every refused layout starts from the usual 32 bits, with one change, so that the change
    // alone is what gets it refused.
    const auto with = [](auto change) {
        PackedLayout layout = rgb888;
        change(layout);
        return layout;
    };
    struct Case {
        const char* what;
        PackedLayout layout;
    };
    // Refused are pixel sizes other than the ones read, a pad of less than a byte, a channel
    // missing or split into two runs, masks that overlap, alpha outside the pixel, and a 17-bit
    // channel.
    const Case cases[] = {
        {"4 bits a pixel", with([](PackedLayout& l) { l = {.bitsPerPixel = 4, .red = 4, .green = 2, .blue = 1}; })},
        {"12 bits a pixel", with([](PackedLayout& l) { l.bitsPerPixel = 12; })},
        {"a pad of 4 bits", with([](PackedLayout& l) { l.rowPadBits = 4; })},
        {"no green", with([](PackedLayout& l) { l.green = 0; })},
        {"green in two runs", with([](PackedLayout& l) { l.green = 0xf00f; })},
        {"red over green", with([](PackedLayout& l) { l.red = 0xfff000; })},
        {"alpha over blue", with([](PackedLayout& l) { l.alpha = 0xff; })},
        {"alpha beyond a 24-bit pixel", with([](PackedLayout& l) {
             l.bitsPerPixel = 24;
             l.alpha = 0xff000000;
         })},
        {"blue of 17 bits",
         with([](PackedLayout& l) { l = {.red = 0xc0000000, .green = 0x3ffe0000, .blue = 0x1ffff}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PackedPixelReader::of(c.layout).has_value());
    }
}

} // namespace
