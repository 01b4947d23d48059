#include "core/imaging/HeifDecoder.h"

#include "core/imaging/FormatPromise.h"
#include "core/imaging/ImageCoding.h"
#include "support/HeifFixtures.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vorlix;

namespace {

// An ISO media file-type box: major brand, minor version, compatible brands.
QByteArray fileType(const QByteArray& major, const QByteArray& compatible)
{
    const QByteArray body = major + QByteArray(4, '\0') + compatible;
    const int size = 8 + int(body.size());
    return QByteArray("\0\0\0", 3) + char(size) + "ftyp" + body + QByteArray("\0\0\0\x08mdat", 8);
}

} // namespace

TEST(HeifDecoder, KnowsHeifFilesByTheirBrands)
{
    struct Case {
        const char* name;
        QByteArray data;
        bool heif;
    };
    const Case cases[] = {
        {"heic", fileType("heic", "mif1heic"), true},
        {"generic HEIF among the compatible brands", fileType("avif", "mif1miaf"), true},
        {"a video", fileType("isom", "iso2mp41"), false},
        {"a PNG", test::pngOf(test::cornerImage(4, 4)), false},
        {"too short",
         QByteArray("\0\0\0\x10"
                    "ftypheic",
                    12),
         false},
        {"a brand past the box", fileType("isom", "mp41") + "heic", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeifDecoder::isHeif(c.data), c.heif);
    }
}

TEST(HeifDecoder, TheHelperIsStoppedAtTheLimitsItIsGiven)
{
    const QByteArray data = test::encodedHeic(test::cornerImage(512, 256));
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(HeifDecoder::size(data), QSize(512, 256));
    EXPECT_EQ(HeifDecoder::decode(data, 512 * 256).size(), QSize(512, 256));
    EXPECT_TRUE(HeifDecoder::decode(data, 512 * 256 - 1).isNull());
    // A decode that outlasts its time is stopped and gives nothing.
    EXPECT_TRUE(HeifDecoder::decode(data, 512 * 256, std::chrono::milliseconds(1)).isNull());
    EXPECT_EQ(HeifDecoder::size(QByteArray("not a picture")), std::nullopt);
}

// libheif gives colour stored premultiplied as it is stored: the picture says so in its
// format, and colour that lossy coding (or the file) leaves above its alpha is lowered to it.
TEST(HeifDecoder, PremultipliedColourComesPremultipliedAndNeverAboveItsAlpha)
{
    QImage picture(32, 16, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Half transparent orange; on the right its red above its alpha.
            const uchar bytes[4] = {uchar(x < 16 ? 128 : 200), 64, 32, 128};
            std::memcpy(picture.scanLine(y) + x * 4, bytes, 4);
        }
    const QByteArray data = test::encodedPremultipliedHeic(picture);
    ASSERT_FALSE(data.isEmpty());

    const QImage decoded = HeifDecoder::decode(data, 32 * 16);
    EXPECT_EQ(decoded.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(FormatPromise::firstBreach(decoded), std::nullopt);
    const QImage drawn = ImageCoding::decode(data);
    EXPECT_EQ(FormatPromise::firstBreach(drawn), std::nullopt);
    const auto near = [](QRgb pixel, int red, int green, int blue, int alpha) {
        return std::abs(qRed(pixel) - red) <= 3 && std::abs(qGreen(pixel) - green) <= 3 &&
               std::abs(qBlue(pixel) - blue) <= 3 && std::abs(qAlpha(pixel) - alpha) <= 3;
    };
    // Premultiplied words of ARGB32_Premultiplied, read as they stand.
    const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(8));
    EXPECT_PRED5(near, row[4], 128, 64, 32, 128);
    EXPECT_PRED5(near, row[28], 128, 64, 32, 128);
}
