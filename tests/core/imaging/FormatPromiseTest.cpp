// What a picture's format promises of its bytes: found broken at the first pixel that breaks
// it, and kept by setting spare bits and lowering colour to alpha, nothing else changed.

#include "core/imaging/FormatPromise.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

using namespace vorlix;

namespace {

// A 5 × 4 picture of `format`, every pixel `good` but (3, 2), which is `bad`; both are the
// pixel's bytes in memory order.
template <typename Pixel>
QImage pictureWith(QImage::Format format, Pixel good, Pixel bad)
{
    QImage image(5, 4, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            std::memcpy(image.scanLine(y) + x * sizeof(Pixel), x == 3 && y == 2 ? &bad : &good, sizeof(Pixel));
    return image;
}

template <typename Pixel>
Pixel pixelAt(const QImage& image, int x, int y)
{
    Pixel pixel;
    std::memcpy(&pixel, image.constScanLine(y) + x * sizeof(Pixel), sizeof(Pixel));
    return pixel;
}

TEST(FormatPromise, TheFirstPixelThatBreaksItIsFoundAndKeepingItChangesOnlyWhatBrokeIt)
{
    using Words = std::array<std::uint16_t, 4>;
    struct Case {
        const char* what;
        QImage image;
        std::optional<QPoint> breach;
        QImage kept; // the picture once kept
    };
    // Bytes in memory order: RGB32 and ARGB32 are B, G, R, A on this machine.
    const Case cases[] = {
        {"RGB32 with the byte X leaves undefined at 0",
         pictureWith<quint32>(QImage::Format_RGB32, 0xff102030, 0x00405060), QPoint(3, 2),
         pictureWith<quint32>(QImage::Format_RGB32, 0xff102030, 0xff405060)},
        {"RGBX8888 with 0x7f to spare", pictureWith<quint32>(QImage::Format_RGBX8888, 0xff102030, 0x7f405060),
         QPoint(3, 2), pictureWith<quint32>(QImage::Format_RGBX8888, 0xff102030, 0xff405060)},
        {"premultiplied ARGB32 with red above alpha",
         pictureWith<quint32>(QImage::Format_ARGB32_Premultiplied, 0x80402010, 0x80ff4020), QPoint(3, 2),
         pictureWith<quint32>(QImage::Format_ARGB32_Premultiplied, 0x80402010, 0x80804020)},
        {"premultiplied RGBA8888 with colour where alpha is 0",
         pictureWith<quint32>(QImage::Format_RGBA8888_Premultiplied, 0x00000000, 0x00010203), QPoint(3, 2),
         pictureWith<quint32>(QImage::Format_RGBA8888_Premultiplied, 0x00000000, 0x00000000)},
        {"RGBX64 with a spare word of 0", pictureWith<Words>(QImage::Format_RGBX64, {1, 2, 3, 0xffff}, {4, 5, 6, 0}),
         QPoint(3, 2), pictureWith<Words>(QImage::Format_RGBX64, {1, 2, 3, 0xffff}, {4, 5, 6, 0xffff})},
        {"premultiplied RGBA64 with blue above alpha",
         pictureWith<Words>(QImage::Format_RGBA64_Premultiplied, {1, 2, 3, 900}, {4, 5, 1000, 900}), QPoint(3, 2),
         pictureWith<Words>(QImage::Format_RGBA64_Premultiplied, {1, 2, 3, 900}, {4, 5, 900, 900})},
        {"a sound premultiplied picture", pictureWith<quint32>(QImage::Format_ARGB32_Premultiplied, 0x80808080, 0),
         std::nullopt, pictureWith<quint32>(QImage::Format_ARGB32_Premultiplied, 0x80808080, 0)},
        {"straight alpha promises nothing of the kind",
         pictureWith<quint32>(QImage::Format_ARGB32, 0x00ffffff, 0x10ff0000), std::nullopt,
         pictureWith<quint32>(QImage::Format_ARGB32, 0x00ffffff, 0x10ff0000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatPromise::firstBreach(c.image), c.breach);
        QImage image = c.image;
        FormatPromise::keep(image);
        EXPECT_EQ(image.format(), c.kept.format());
        EXPECT_EQ(FormatPromise::firstBreach(image), std::nullopt);
        EXPECT_EQ(std::memcmp(image.constBits(), c.kept.constBits(), std::size_t(image.sizeInBytes())), 0);
    }
}

TEST(FormatPromise, APictureThatKeepsItIsNotCopied)
{
    QImage image = pictureWith<quint32>(QImage::Format_RGB32, 0xff102030, 0xff405060);
    const QImage shared = image;
    FormatPromise::keep(image);
    EXPECT_EQ(image.constBits(), shared.constBits());
}

// Formats of other channel sizes are not read: one with spare bits or premultiplied alpha
// counts as breaking the promise, and keeping it converts it to a format that is read.
TEST(FormatPromise, FormatsOfOtherChannelSizesAreConvertedToKeepIt)
{
    for (const QImage::Format format : {QImage::Format_A2RGB30_Premultiplied, QImage::Format_RGB30}) {
        SCOPED_TRACE(format);
        QImage image(3, 2, format);
        image.fill(Qt::red);
        EXPECT_EQ(FormatPromise::firstBreach(image), QPoint(0, 0));
        FormatPromise::keep(image);
        EXPECT_EQ(FormatPromise::firstBreach(image), std::nullopt);
        EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    }
    EXPECT_EQ(FormatPromise::firstBreach(QImage(3, 2, QImage::Format_RGB888)), std::nullopt);
}

// Long enough rows for the copies' vector loops and their ends.
TEST(FormatPromise, CopiesKeepItOnTheWay)
{
    const std::vector<quint32> pattern{0x00102030, 0x80ff4020, 0xffffffff, 0x00000001};
    const std::vector<quint32> opaquePattern{0xff102030, 0xffff4020, 0xffffffff, 0xff000001};
    const std::vector<quint32> premultipliedPattern{0, 0x80804020, 0xffffffff, 0};
    std::vector<quint32> from, opaque, premultiplied;
    for (std::size_t i = 0; i < 41; ++i) {
        from.push_back(pattern[i % 4]);
        opaque.push_back(opaquePattern[i % 4]);
        premultiplied.push_back(premultipliedPattern[i % 4]);
    }
    std::vector<quint32> copied(from.size());
    const auto bytes = [](std::vector<quint32>& words) { return reinterpret_cast<uchar*>(words.data()); };
    FormatPromise::copyOpaque(bytes(copied), bytes(from), from.size());
    EXPECT_EQ(copied, opaque);
    FormatPromise::copyPremultiplied(bytes(copied), bytes(from), from.size());
    EXPECT_EQ(copied, premultiplied);
}

} // namespace
