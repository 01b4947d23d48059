// The picture and density taken from pasted or dropped data.

#include "app/editor/document/PastedImage.h"

#include "DocumentFixtures.h"

#include "core/imaging/FormatPromise.h"
#include "support/ImageFixtures.h"

#include <QMimeData>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

TEST(PastedImage, TwoPixelsPerPointFromHalfAgainAsManyPixelsAsPoints)
{
    const struct {
        double pixelWidth;
        double pointWidth;
        double expected;
    } cases[] = {
        {100, 100, 1}, {149, 100, 1}, {150, 100, 2}, {200, 100, 2}, {300, 100, 2}, {100, 0, 1}, {100, -50, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelWidth << " px over " << c.pointWidth << " pt");
        EXPECT_EQ(PastedImage::pixelsPerPointFor(c.pixelWidth, c.pointWidth), c.expected);
    }
}

TEST(PastedImage, TheDensityComesFromTheDataOrTheImageObject)
{
    // Wraps raw encoded bytes under a MIME type, as pasted file data arrives.
    const auto encoded = [](const QString& type, const QByteArray& bytes) {
        auto data = std::make_unique<QMimeData>();
        data->setData(type, bytes);
        return data;
    };
    // A Qt image object whose device pixel ratio is the only density it carries.
    const auto imageObject = [](double ratio) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setDevicePixelRatio(ratio);
        auto data = std::make_unique<QMimeData>();
        data->setImageData(image);
        return data;
    };
    // A 6×4 JPEG tagged with EXIF orientation 6, which reads back upright as 4×6.
    const QByteArray jpeg = withExifOrientation(*ImageCoding::encode(cornerImage(6, 4), ImageType::jpeg, 1, 0.9), 6);
    struct Case {
        const char* name;
        std::unique_ptr<QMimeData> data;
        double expected;
        QSize size;
    };
    Case cases[] = {
        {"PNG at 72 dpi", encoded(u"image/png"_s, solidPng(Qt::red, 40, 30, 1)), 1, {40, 30}},
        {"PNG at 107 dpi", encoded(u"image/png"_s, solidPng(Qt::red, 40, 30, 107.0 / 72)), 1, {40, 30}},
        {"PNG at 108 dpi", encoded(u"image/png"_s, solidPng(Qt::red, 40, 30, 1.5)), 2, {40, 30}},
        {"PNG at 144 dpi", encoded(u"image/png"_s, solidPng(Qt::red, 40, 30, 2)), 2, {40, 30}},
        {"JPEG turned upright", encoded(u"image/jpeg"_s, jpeg), 1, {4, 6}},
        {"image object at ratio 1", imageObject(1), 1, {40, 30}},
        {"image object at ratio 2", imageObject(2), 2, {40, 30}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PastedImage> pasted = PastedImage::read(*c.data);
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->pixelsPerPoint, c.expected);
        EXPECT_EQ(pasted->image.size(), c.size);
    }

    // Unreadable image data is passed over for a readable type.
    QMimeData mixed;
    // The PNG entry cannot be decoded; readable picture bytes offered under another image type are
    // taken instead.
    mixed.setData(u"image/png"_s, "broken");
    mixed.setData(u"image/bmp"_s, pngOf(cornerImage(3, 2)));
    ASSERT_TRUE(PastedImage::read(mixed));
    EXPECT_EQ(PastedImage::read(mixed)->image.size(), QSize(3, 2));

    QMimeData none;
    none.setData(u"image/png"_s, "broken");
    // Text alongside a broken picture is no image, so reading gives nothing.
    none.setText(u"testo"_s);
    EXPECT_FALSE(PastedImage::read(none));
}

// Another program's image object is taken as it stands by Qt: what it holds in RGB32's spare
// byte or above its premultiplied alpha would become the document's alpha. It comes in the
// format a decoded picture has, keeping its promise, its colours otherwise unchanged.
TEST(PastedImage, AnImageObjectKeepsItsFormatsPromise)
{
    struct Case {
        const char* name;
        QImage::Format format;
        quint32 given;
        QImage::Format expectedFormat;
        quint32 expected;
    };
    // Worked through: RGB32's spare byte 0x00 comes out as 0xff; premultiplied red 0xff above
    // alpha 0x80 is brought down to 0x80, and the green and blue below alpha are kept.
    const Case cases[] = {
        {"RGB32 with its fourth byte 0", QImage::Format_RGB32, 0x00336699, QImage::Format_RGB32, 0xff336699},
        {"premultiplied ARGB32 with red above alpha", QImage::Format_ARGB32_Premultiplied, 0x80ff4020,
         QImage::Format_ARGB32_Premultiplied, 0x80804020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setImageData(filledWithWord(QSize(6, 4), c.format, c.given));
        const std::optional<PastedImage> pasted = PastedImage::read(data);
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->image.format(), c.expectedFormat);
        // The decoded image must show no breach of what its format promises.
        EXPECT_EQ(FormatPromise::firstBreach(pasted->image), std::nullopt);
        // Reads the last pixel of the 6×4 image, row 3 and column 5, as one raw 32-bit word, the
        // way the cases give it.
        EXPECT_EQ(reinterpret_cast<const quint32*>(pasted->image.constScanLine(3))[5], c.expected);
    }
}
