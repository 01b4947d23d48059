/*
 * Tests for ImageCoding: encoding pictures as PNG or JPEG with a density, a quality and an
 * optional description; decoding and thumbnailing from bytes, with EXIF or HEIC turns; reading
 * density and description from headers alone; and admitting or refusing data before any pixel
 * memory is spent. Fixtures from the support headers supply sample pictures, HEIC files, raw
 * decoder data and crafted headers. Hand-built PNGs are written with libpng straight into a
 * QByteArray through appendToByteArray, so the tests can place chunks that ImageCoding itself
 * would never write.
 */
#include "core/imaging/ImageCoding.h"
#include "core/imaging/JpegEncoder.h"
#include "core/imaging/PngEncoder.h"

#include "core/imaging/FormatPromise.h"
#include "core/model/EnumerationTable.h"
#include "support/HeifFixtures.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RawImages.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdlib>

using namespace vorlix;

namespace {

// Byte 25 of a PNG file: the IHDR colour type (2 RGB, 6 RGBA).
int pngColorType(const QByteArray& png) { return png.size() > 25 ? int(uchar(png[25])) : -1; }

// Compares all four channels, alpha included, each within the tolerance; a tolerance of 0 means
// exact. It is a plain function so EXPECT_PRED3 can print both colours when a check fails.
bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A 5 × 3 picture of distinct colours in the format given; translucent pixels when the
// format has alpha and `translucent` is set.
QImage sample(QImage::Format format, bool translucent)
{
    // Colours are set in ARGB32 and then converted, so every format starts from the same values.
    // For example, pixel (4, 2) is red 170, green 200, blue 130, with alpha 250 when translucent;
    // alpha runs from 90 to 250, so no translucent pixel is fully transparent.
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixelColor(x, y, QColor(40 * x + 10, 100 + 50 * y, 250 - 30 * x, translucent ? 40 * x + 90 : 255));
    // Formats without alpha drop it here, and Grayscale8 also drops colour, so tests compare
    // against this converted picture rather than the ARGB32 source.
    return image.convertToFormat(format);
}

// libpng output into the QByteArray given as its io pointer.
void appendToByteArray(png_structp png, png_bytep data, size_t length)
{
    // libpng write callback: the io pointer is whatever was passed to png_set_write_fn, here the
    // QByteArray that collects the file, and each block is appended in order.
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

} // namespace

TEST(ImageCoding, PngKeepsThePixelsOfEveryInputFormat)
{
    struct Case {
        QImage::Format format;
        bool translucent;
        // The expected IHDR colour type: 2 when every pixel is opaque, 6 when alpha must be kept.
        int colorType;
    };
    // Opaque pictures are written as RGB whatever their format; Grayscale8 included, which comes
    // back as type 2, not a grey type.
    const Case cases[] = {
        {QImage::Format_RGB32, false, 2},
        {QImage::Format_ARGB32, false, 2}, // alpha channel, all opaque: written as RGB
        {QImage::Format_ARGB32, true, 6},
        {QImage::Format_ARGB32_Premultiplied, true, 6},
        {QImage::Format_RGBA8888, true, 6},
        {QImage::Format_RGBA8888_Premultiplied, false, 2},
        {QImage::Format_RGBX8888, false, 2},
        {QImage::Format_RGB888, false, 2},
        {QImage::Format_Grayscale8, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " translucent " << c.translucent);
        const QImage input = sample(c.format, c.translucent);
        const auto png = ImageCoding::encode(input, ImageType::png, 1, 0.9);
        ASSERT_TRUE(png);
        EXPECT_EQ(pngColorType(*png), c.colorType);
        const QImage decoded = ImageCoding::decode(*png);
        ASSERT_EQ(decoded.size(), input.size());
        // The decoded format follows the colour type alone: type 6 decodes to
        // ARGB32_Premultiplied, type 2 to RGB32.
        EXPECT_EQ(decoded.format(), c.colorType == 6 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // Premultiplied storage rounds the colour of faint pixels.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_PRED3(near, decoded.pixelColor(x, y), input.pixelColor(x, y), c.translucent ? 4 : 0)
                    << x << "," << y;
    }
}

// Every export type keeps the density it is written with and reads it back from its header.
TEST(ImageCoding, DotsPerInchFollowThePixelsPerPoint)
{
    struct Case {
        double pixelsPerPoint;
        double dotsPerInch;
    };
    // Expected density is 72 times pixels per point, e.g. 3 gives 216.
    const Case cases[] = {{1, 72}, {2, 144}, {3, 216}, {0, 72}}; // 0: no meaningful density, the default
    // allEnumerators visits every ImageType, so each export type must write and read density the
    // same way.
    for (const ImageType type : allEnumerators<ImageType>())
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(type) << " @" << c.pixelsPerPoint);
            const auto data = ImageCoding::encode(test::cornerImage(4, 4), type, c.pixelsPerPoint, 0.9);
            ASSERT_TRUE(data);
            EXPECT_EQ(ImageCoding::dotsPerInch(*data), c.dotsPerInch);
            // Other readers see the same density (PNG: whole dots per metre).
            EXPECT_NEAR(ImageCoding::decode(*data).dotsPerMeterX(), c.dotsPerInch / 0.0254, 1);
        }
    // encodePng called directly with 0 and an empty third argument writes no density, so nothing
    // is read back, whereas ImageCoding::encode with 0 still writes 72.
    EXPECT_EQ(ImageCoding::dotsPerInch(*encodePng(test::cornerImage(2, 2), 0, {})), std::nullopt);
    EXPECT_EQ(ImageCoding::dotsPerInch("not an image"), std::nullopt);
}

TEST(ImageCoding, PngDescriptionIsWrittenAndRead)
{
    // The texts hold Latin-1 accents, a newline, and Greek, Cyrillic and a symbol outside Latin-1,
    // so only a Unicode-capable chunk can carry them unchanged.
    const QString texts[] = {u"Schermata 2024-05-01 alle 10.00.00"_qs, u"Città: «Perù»\nseconda riga"_qs,
                             u"Ελληνικά и кириллица ✓"_qs};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto png = ImageCoding::encode(test::cornerImage(3, 3), ImageType::png, 2, 0.9, text);
        ASSERT_TRUE(png);
        EXPECT_EQ(ImageCoding::description(*png), text);
        EXPECT_FALSE(ImageCoding::decode(*png).isNull());
    }
    // Without a description the reader gives nullopt, not an empty string.
    EXPECT_EQ(ImageCoding::description(*ImageCoding::encode(test::cornerImage(3, 3), ImageType::png, 1, 0.9)),
              std::nullopt);
}

TEST(ImageCoding, DescriptionIsReadFromEveryKindOfTextChunk)
{
    const QString text = u"Finestra «Editor» — ✓ riga 1\nriga 2"_qs;
    // The four libpng kinds of text chunk: tEXt, zTXt, iTXt uncompressed and iTXt compressed.
    for (const int compression :
         {PNG_TEXT_COMPRESSION_NONE, PNG_TEXT_COMPRESSION_zTXt, PNG_ITXT_COMPRESSION_NONE, PNG_ITXT_COMPRESSION_zTXt}) {
        SCOPED_TRACE(compression);
        const bool international = compression == PNG_ITXT_COMPRESSION_NONE || compression == PNG_ITXT_COMPRESSION_zTXt;
        // tEXt and zTXt hold Latin-1 only; characters outside it do not survive toLatin1, so the
        // expectation is that same lossy round trip.
        const QString expected = international ? text : QString::fromLatin1(text.toLatin1());
        QByteArray file;
        QByteArray bytes = international ? text.toUtf8() : text.toLatin1();
        // An Author chunk is placed first so the reader has to pick Description by its key, not by
        // its position.
        png_text chunks[2]{};
        chunks[0].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[0].key = const_cast<char*>("Author");
        chunks[0].text = const_cast<char*>("x");
        chunks[0].text_length = 1;
        chunks[1].compression = compression;
        chunks[1].key = const_cast<char*>("Description");
        chunks[1].text = bytes.data();
        (international ? chunks[1].itxt_length : chunks[1].text_length) = size_t(bytes.size());
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &file, appendToByteArray, nullptr);
        // A 1 × 1 8-bit grey picture: the smallest valid image, so the text chunks are all the
        // test is about.
        png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_text(png, info, chunks, 2);
        png_write_info(png, info);
        png_byte pixel = 0;
        png_write_row(png, &pixel);
        png_write_end(png, info);
        // After png_write_end the file holds the complete PNG; destroying the structs frees
        // libpng's state only.
        png_destroy_write_struct(&png, &info);
        EXPECT_EQ(ImageCoding::description(file), expected);
    }
}

// Text never changes a pixel, and the decoders never see it: Qt's reader alone spent a
// second and 96 MiB on a 16 MiB description.
TEST(ImageCoding, PngTextNeverReachesTheDecoder)
{
    const QImage picture = test::cornerImage(40, 30);
    const QByteArray plain = *ImageCoding::encode(picture, ImageType::png, 1, 0.9);
    // 16 << 20 is 16,777,216 characters, the count the last check reads back.
    const QByteArray described = *ImageCoding::encode(picture, ImageType::png, 1, 0.9, QString(16 << 20, u'x'));
    QElapsedTimer clock;
    clock.start();
    // Equal decodes show the text changes no pixel; the timer covers decode, thumbnail and header
    // read together.
    EXPECT_EQ(ImageCoding::decode(described), ImageCoding::decode(plain));
    EXPECT_EQ(ImageCoding::thumbnail(described, 20, true), ImageCoding::thumbnail(plain, 20, true));
    EXPECT_EQ(ImageCoding::readHeader(described)->size, QSize(40, 30));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(ImageCoding::description(described)->size(), 16 << 20) << "the text itself is still there to read";
}

TEST(ImageCoding, JpegQualityIsPassedAndPngIgnoresIt)
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
    // The gradient and the (x * y) pattern give the JPEG detail to spend bits on, so quality
    // visibly changes the size.
    const auto fine = ImageCoding::encode(image, ImageType::jpeg, 1, 0.9);
    const auto coarse = ImageCoding::encode(image, ImageType::jpeg, 1, 0.3);
    ASSERT_TRUE(fine && coarse);
    // The fine file must be more than one and a half times the coarse one, in integer arithmetic.
    EXPECT_GT(fine->size(), coarse->size() * 3 / 2);
    // PNG bytes are identical for quality 0.9 and 0.1.
    EXPECT_EQ(ImageCoding::encode(image, ImageType::png, 1, 0.9), ImageCoding::encode(image, ImageType::png, 1, 0.1));
}

TEST(ImageCoding, JpegKeepsThinColouredStrokesSharp)
{
    // With 4:2:0 subsampling a one-pixel red line on white comes back pink.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 32; ++y)
        image.setPixelColor(15, y, Qt::red);
    const QImage decoded = ImageCoding::decode(*ImageCoding::encode(image, ImageType::jpeg, 1, 0.9));
    // Sampled in the middle row of the one-pixel red column at x = 15.
    const QColor line = decoded.pixelColor(15, 16);
    EXPECT_GT(line.red(), 220);
    EXPECT_LT(line.green(), 50);
    EXPECT_LT(line.blue(), 50);
}

TEST(ImageCoding, JpegFlattensAlphaOntoWhite)
{
    struct Case {
        QColor pixel;
        QColor expected;
    };
    // Flattening mixes the colour with white by alpha: black at alpha 128 gives 0 × 128/255 + 255
    // × 127/255 = 127. At alpha 0 the colour is ignored entirely, so transparent red also becomes
    // white.
    const Case cases[] = {
        {QColor(0, 0, 0, 0), QColor(255, 255, 255)},         {QColor(255, 0, 0, 0), QColor(255, 255, 255)},
        {QColor(255, 255, 255, 128), QColor(255, 255, 255)}, {QColor(0, 0, 0, 128), QColor(127, 127, 127)},
        {QColor(0, 0, 255, 255), QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel.name(QColor::HexArgb).toStdString());
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(c.pixel);
        // flattenedOntoWhite is checked exactly; the JPEG round trip below is allowed 3 per
        // channel.
        EXPECT_EQ(flattenedOntoWhite(image).pixelColor(3, 3), c.expected);
        const QImage decoded = ImageCoding::decode(*ImageCoding::encode(image, ImageType::jpeg, 1, 0.9));
        EXPECT_PRED3(near, decoded.pixelColor(8, 8), c.expected, 3);
    }
}

TEST(ImageCoding, UnencodableAndUndecodableInputGivesNothing)
{
    EXPECT_EQ(ImageCoding::encode(QImage(), ImageType::png, 1, 0.9), std::nullopt);
    EXPECT_EQ(ImageCoding::encode(QImage(), ImageType::jpeg, 1, 0.9), std::nullopt);
    // 65,536 is one more than the largest width a JPEG header can hold, so encoding must fail
    // rather than write a broken file.
    QImage tooWide(65'536, 1, QImage::Format_RGB32);
    tooWide.fill(Qt::black);
    EXPECT_EQ(ImageCoding::encode(tooWide, ImageType::jpeg, 1, 0.9), std::nullopt);

    const QByteArray png = *ImageCoding::encode(test::cornerImage(8, 8), ImageType::png, 1, 0.9);
    // Empty data, text, and a PNG cut in half: each of decode, thumbnail and encodedThumbnail must
    // give nothing.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not an image"), png.left(png.size() / 2)}) {
        SCOPED_TRACE(bad.size());
        EXPECT_TRUE(ImageCoding::decode(bad).isNull());
        EXPECT_TRUE(ImageCoding::thumbnail(bad, 4, false).isNull());
        EXPECT_EQ(ImageCoding::encodedThumbnail(bad, 4), std::nullopt);
    }
    // A thumbnail with a maximum side of 0 is null even for a good picture.
    EXPECT_TRUE(ImageCoding::thumbnail(png, 0, false).isNull());
}

// A decoder may hand out what its file holds in a format of spare bits or premultiplied alpha
// as it stands (Qt's TIFF decoder does with premultiplied files); decoded pictures and their
// thumbnails keep their format's promise all the same, their colours otherwise unchanged.
TEST(ImageCoding, DecodedPicturesKeepTheirFormatsPromiseWhateverTheDecoderHandsOut)
{
    // From here on, bytes made by test::rawImageData are read by the decoder this call sets up, so
    // the pixel words below reach ImageCoding exactly as given.
    test::useRawImageDecoder();
    struct Case {
        const char* what;
        QImage::Format format;
        quint32 bytes;                // every pixel's bytes as the file holds them
        QImage::Format decodedFormat; // the drawable format
        quint32 decoded;              // every decoded pixel, as RGB32 and ARGB32 words are
    };
    // Spare bytes become 0xff, and premultiplied colour above its alpha is lowered to it. E.g.
    // bytes ff 40 20 80 in RGBA8888 order are red 0xff, green 0x40, blue 0x20, alpha 0x80; red is
    // lowered to 0x80, giving the ARGB32 word 0x80804020.
    const Case cases[] = {
        {"RGB32 with its fourth byte 0", QImage::Format_RGB32, 0x00336699, QImage::Format_RGB32, 0xff336699},
        {"RGBX8888 with its fourth byte 0", QImage::Format_RGBX8888, 0x00332211, QImage::Format_RGB32, 0xff112233},
        {"premultiplied ARGB32 with red above alpha", QImage::Format_ARGB32_Premultiplied, 0x80ff4020,
         QImage::Format_ARGB32_Premultiplied, 0x80804020},
        {"premultiplied RGBA8888 with red above alpha", QImage::Format_RGBA8888_Premultiplied, 0x802040ff,
         QImage::Format_ARGB32_Premultiplied, 0x80804020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage given = test::filledWithWord(QSize(6, 4), c.format, c.bytes);
        const QByteArray data = test::rawImageData(given);
        // The thumbnail fits 6 × 4 within 3, so it comes out smaller and only the full decode
        // passes the size check before the pixel word is read.
        for (const QImage& decoded : {ImageCoding::decode(data), ImageCoding::thumbnail(data, 3, false)}) {
            ASSERT_FALSE(decoded.isNull());
            EXPECT_EQ(decoded.format(), c.decodedFormat);
            EXPECT_EQ(FormatPromise::firstBreach(decoded), std::nullopt);
            if (decoded.size() == given.size()) {
                // Row 3, column 5: the bottom-right pixel.
                EXPECT_EQ(reinterpret_cast<const quint32*>(decoded.constScanLine(3))[5], c.decoded);
            }
        }
    }
}

TEST(ImageCoding, ThumbnailsFitTheLongerSideAndTurnOnlyWhenUpright)
{
    // EXIF 6: stored 40 × 20, upright 20 × 40; the stored top-left (red) ends top-right.
    const QByteArray turned =
        test::withExifOrientation(*ImageCoding::encode(test::cornerImage(40, 20), ImageType::jpeg, 1, 0.95), 6);
    const QByteArray png = *ImageCoding::encode(test::cornerImage(40, 20), ImageType::png, 1, 0.9);

    // Without the upright flag the EXIF turn is ignored and the stored size comes back.
    EXPECT_EQ(ImageCoding::decode(turned).size(), QSize(40, 20));
    EXPECT_EQ(ImageCoding::decode(turned, true).size(), QSize(20, 40));
    struct Case {
        const QByteArray* data;
        int max;
        bool upright;
        QSize expected;
    };
    // 40 × 20 fitted to 10 gives 10 × 5, or 5 × 10 turned. A maximum of 100 gives 20 × 40, so
    // thumbnails are never enlarged, and a maximum of 1 still gives 1 × 1.
    const Case cases[] = {
        {&turned, 10, false, {10, 5}}, {&turned, 10, true, {5, 10}}, {&turned, 100, true, {20, 40}},
        {&png, 10, false, {10, 5}},    {&png, 40, false, {40, 20}},  {&png, 1, false, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max << " upright " << c.upright);
        EXPECT_EQ(ImageCoding::thumbnail(*c.data, c.max, c.upright).size(), c.expected);
    }
    const QImage upright = ImageCoding::thumbnail(turned, 40, true);
    EXPECT_GT(upright.pixelColor(19, 0).red(), 180);

    // The encoded thumbnail is an opaque PNG at 72 dpi, and 5 × 10 shows it was turned upright.
    const auto encoded = ImageCoding::encodedThumbnail(turned, 10);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(pngColorType(*encoded), 2);
    EXPECT_EQ(ImageCoding::dotsPerInch(*encoded), 72);
    EXPECT_EQ(ImageCoding::decode(*encoded).size(), QSize(5, 10));
}

TEST(ImageCoding, HeicPicturesDecodeTurnedAsTheirFilesSay)
{
    // 64 x 32, blue on the left, orange on the right; the turned file shows it a quarter
    // turn clockwise: 32 x 64, blue on top.
    QImage halves(64, 32, QImage::Format_RGB32);
    halves.fill(QColor(30, 80, 160));
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            halves.setPixelColor(x, y, QColor(240, 160, 40));
    const QByteArray plain = test::encodedHeic(halves);
    const QByteArray turned = test::encodedHeic(halves, heif_orientation_rotate_90_cw);
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_FALSE(turned.isEmpty());
    // Lossy HEIC coding is allowed 12 per channel.
    const auto near = [](QColor actual, QColor expected) {
        return std::abs(actual.red() - expected.red()) <= 12 && std::abs(actual.green() - expected.green()) <= 12 &&
               std::abs(actual.blue() - expected.blue()) <= 12;
    };

    const QImage shown = ImageCoding::decode(plain);
    ASSERT_EQ(shown.size(), QSize(64, 32));
    EXPECT_EQ(shown.format(), QImage::Format_RGB32);
    EXPECT_TRUE(near(shown.pixelColor(8, 16), QColor(30, 80, 160)));
    EXPECT_TRUE(near(shown.pixelColor(56, 16), QColor(240, 160, 40)));
    // Unlike the EXIF turn of a JPEG, the HEIC turn is applied whether or not the picture is asked
    // for upright, and a thumbnail without the flag is turned too.
    for (const bool upright : {false, true}) {
        SCOPED_TRACE(upright);
        const QImage standing = ImageCoding::decode(turned, upright);
        ASSERT_EQ(standing.size(), QSize(32, 64));
        EXPECT_TRUE(near(standing.pixelColor(16, 8), QColor(30, 80, 160)));
        EXPECT_TRUE(near(standing.pixelColor(16, 56), QColor(240, 160, 40)));
    }
    EXPECT_EQ(ImageCoding::thumbnail(turned, 16, false).size(), QSize(8, 16));

    // Half the file, and its first 40 bytes, are both refused.
    EXPECT_TRUE(ImageCoding::decode(plain.left(plain.size() / 2)).isNull());
    EXPECT_TRUE(ImageCoding::decode(plain.left(40)).isNull());
}

TEST(ImageCoding, TallScrolledShotsDecode)
{
    // 3,000 × 30,000 RGB decodes to 344 MiB, above Qt's default reader limit. Written a
    // row at a time so the test holds only the decoded copy.
    constexpr png_uint_32 width = 3000;
    constexpr png_uint_32 height = 30000;
    QByteArray file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, appendToByteArray, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Compression level 1 keeps writing 30,000 rows fast.
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    std::vector<png_byte> row(width * 3, 200);
    for (png_uint_32 y = 0; y < height; ++y) {
        // The first byte of each row carries its row number modulo 256, so the last row reads red
        // 29,999 % 256 = 47.
        row[0] = png_byte(y % 256);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);

    const QImage decoded = ImageCoding::decode(file);
    ASSERT_EQ(decoded.size(), QSize(int(width), int(height)));
    EXPECT_EQ(decoded.pixelColor(0, int(height) - 1), QColor((height - 1) % 256, 200, 200));
    // Fitting 3,000 × 30,000 within 1,000 gives 100 × 1,000.
    EXPECT_EQ(ImageCoding::thumbnail(file, 1000, false).size(), QSize(100, 1000));
}

TEST(ImageCoding, HeaderReadersStopAtChunksThatOverrunTheData)
{
    // Written with density 2 and a description so that both header fields are present to read.
    const QByteArray png = *ImageCoding::encode(test::cornerImage(4, 4), ImageType::png, 2, 0.9, u"testo"_qs);
    const QByteArray jpeg = *ImageCoding::encode(test::cornerImage(4, 4), ImageType::jpeg, 2, 0.9);
    QByteArray overlongPng = png;
    // The 8-byte signature plus IHDR (4 length, 4 type, 13 data, 4 CRC) ends at byte 33, where the
    // next chunk's length begins.
    overlongPng.replace(33, 4, QByteArray("\x7f\xff\xff\xff", 4)); // the chunk after IHDR
    QByteArray overlongJpeg = jpeg;
    // After the start marker and the APP0 marker, bytes 4 and 5 hold the segment length.
    overlongJpeg.replace(4, 2, QByteArray("\xff\xff", 2)); // the JFIF segment's length
    // Lengths that reach past the data and files cut short both have to give nullopt, not a read
    // past the end.
    for (const QByteArray& data : {overlongPng, png.left(40), overlongJpeg, jpeg.left(10)}) {
        SCOPED_TRACE(data.size());
        EXPECT_EQ(ImageCoding::dotsPerInch(data), std::nullopt);
        EXPECT_EQ(ImageCoding::description(data), std::nullopt);
    }
}

TEST(ImageCoding, HostileHeadersAreRefusedBeforeAnyPixelMemory)
{
    struct Case {
        const char* what;
        QByteArray data;
    };
    const Case cases[] = {
        // 24 × 16 PNG whose text chunk claims 512 MiB in a 102-byte file: libpng used to
        // allocate the claimed length before finding the data short.
        {"text chunk past the end",
         QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000018000000100802000000834628c200000009704859"
                             "7300000b1300000b1301009a9f1820000017744558744465736372697074696f6e00446573ffd8ff"
                             "ffff8787744587ffffdf8728878779a24944422c6082")},
        // 81-byte GIF claiming an 11308 × 11308 canvas, which the GIF reader used to fill
        // (half a GiB) before finding no pixels.
        {"GIF canvas far beyond its data",
         QByteArray::fromHex("4749463839612c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2cd8ff01ffff01ff01ffffd4ffff01ff01ffff"
                             "d4ffff01fcff01ff2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2cffd4ffff01ff01ffffd4ffff01ff01ff"
                             "f6")},
        {"60000 x 60000 PNG", test::pngClaiming(60'000, 60'000)},
        {"20000 x 20000 PNG, within Qt's limit", test::pngClaiming(20'000, 20'000)},
        {"60000 x 60000 GIF", QByteArray::fromHex("474946383961"
                                                  "60ea60ea"
                                                  "000000"
                                                  "2c00000000"
                                                  "60ea60ea"
                                                  "00"
                                                  "02024c01003b")},
        {"PNG cut inside a chunk header", test::pngClaiming(4, 4).left(8 + 25 + 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ImageCoding::decode(c.data).isNull());
        EXPECT_TRUE(ImageCoding::thumbnail(c.data, 64, true).isNull());
        // admit must refuse each of these, just as decode and thumbnail give nothing.
        EXPECT_TRUE(std::holds_alternative<ImageCoding::Refusal>(ImageCoding::admit(c.data)));
    }
    // The limit sits well above tall scrolled shots.
    EXPECT_GE(ImageCoding::maximumDecodedPixels, qint64(8192) * 32768);
}

// Admission is the check decoding makes, from the header alone: what it admits carries its
// bytes, its size as stored and its EXIF turn; what it refuses says why.
TEST(ImageCoding, AdmissionTakesPicturesWithinTheLimitsFromTheirHeaderAlone)
{
    const QByteArray turnedJpeg =
        test::withExifOrientation(*ImageCoding::encode(test::cornerImage(40, 20), ImageType::jpeg, 1, 0.9), 6);
    struct Admitted {
        const char* what;
        QByteArray data;
        QSize size;
        QImageIOHandler::Transformations transformation;
    };
    // JPEG admission reports the stored size and the turn still to apply, while a HEIC reports the
    // size as shown with no turn left, since its decoder turns it itself.
    const Admitted admitted[] = {
        {"a PNG", test::pngOf(test::cornerImage(40, 30)), {40, 30}, QImageIOHandler::TransformationNone},
        {"a JPEG to be turned", turnedJpeg, {40, 20}, QImageIOHandler::TransformationRotate90},
        // 25 megapixels in 180 KB: above what a screen holds, a byte for every 140 pixels.
        {"a large blank PNG", test::blankPng(5000, 5000), {5000, 5000}, QImageIOHandler::TransformationNone},
        // The header alone is read: pixels that are not there are found out by decoding.
        {"a header without its pixels", test::pngClaiming(64, 48), {64, 48}, QImageIOHandler::TransformationNone},
        {"a HEIC, as it shows",
         test::encodedHeic(test::cornerImage(40, 20), heif_orientation_rotate_90_cw),
         {20, 40},
         QImageIOHandler::TransformationNone},
    };
    for (const Admitted& c : admitted) {
        SCOPED_TRACE(c.what);
        const auto result = ImageCoding::admit(c.data);
        const auto* picture = std::get_if<ImageCoding::AdmittedPicture>(&result);
        ASSERT_TRUE(picture);
        // What admission accepts carries back the very bytes it was given.
        EXPECT_EQ(picture->data(), c.data);
        EXPECT_EQ(picture->size(), c.size);
        EXPECT_EQ(picture->transformation(), c.transformation);
    }

    using Why = ImageCoding::Refusal::Reason;
    struct Refused {
        const char* what;
        QByteArray data;
        Why why;
        QSize size; // as the header gives it
    };
    // A refusal compares equal only when reason, header size and byte count all match; unreadable
    // data carries an empty size.
    const Refused refused[] = {
        {"no picture", "no picture", Why::unreadable, {}},
        {"nothing", {}, Why::unreadable, {}},
        {"a blank 20000 x 20000 PNG", test::blankPng(20'000, 20'000), Why::tooManyPixels, {20'000, 20'000}},
        {"a 60000 x 60000 header", test::pngClaiming(60'000, 60'000), Why::tooManyPixels, {60'000, 60'000}},
        // Just above what a screen holds, and far more than its 68 bytes can describe.
        {"a 4097 x 4097 header", test::pngClaiming(4097, 4097), Why::tooFewBytes, {4097, 4097}},
        {"a HEIC claiming 20000 x 20000", test::heicClaiming(20'000, 20'000), Why::tooManyPixels, {20'000, 20'000}},
        // Past 2^30 pixels the decoder itself reads no size.
        {"a HEIC claiming 60000 x 60000", test::heicClaiming(60'000, 60'000), Why::unreadable, {}},
        {"a HEIC cut short", test::encodedHeic(test::cornerImage(40, 20)).left(200), Why::unreadable, {}},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.what);
        const auto result = ImageCoding::admit(c.data);
        ASSERT_TRUE(std::holds_alternative<ImageCoding::Refusal>(result));
        EXPECT_EQ(std::get<ImageCoding::Refusal>(result), (ImageCoding::Refusal{c.why, c.size, c.data.size()}));
    }

    // The blank pictures are whole: the large one decodes, black.
    const QImage blank = ImageCoding::decode(test::blankPng(5000, 5000));
    ASSERT_EQ(blank.size(), QSize(5000, 5000));
    EXPECT_EQ(blank.pixel(4999, 4999), qRgb(0, 0, 0));
}
