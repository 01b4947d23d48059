#include "core/imaging/LargePageImage.h"

#include <QColorSpace>

#include <gtest/gtest.h>

using namespace vorlix;

namespace {

QImage gradient(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table << qRgb(i, 255 - i, i / 2);
        image.setColorTable(table);
    }
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
            row[i] = uchar(i * 7 + y);
    }
    image.setDevicePixelRatio(2);
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(3780);
    image.setOffset(QPoint(3, 4));
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    image.setText(QStringLiteral("Description"), QStringLiteral("schermo"));
    return image;
}

} // namespace

// Large pictures (past one 2 MB page), a row length with padding and a colour table, and a
// small one that is copied plainly: the copy is whole and outlives its source.
TEST(LargePageImage, CopiesPixelsAndEverythingDescribingThemIntoMemoryOfItsOwn)
{
    const struct {
        int width, height;
        QImage::Format format;
    } cases[] = {{1200, 900, QImage::Format_RGB32},
                 {2001, 1100, QImage::Format_Indexed8},
                 {801, 700, QImage::Format_RGB888},
                 {40, 30, QImage::Format_ARGB32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        QImage source = gradient(c.width, c.height, c.format);
        const QImage expected = source.copy();
        QImage copy = largePageCopy(source);
        source.fill(0); // the copy shares no pixels with it
        source = QImage();
        EXPECT_EQ(copy, expected);
        EXPECT_EQ(copy.bytesPerLine(), expected.bytesPerLine());
        EXPECT_EQ(copy.devicePixelRatio(), 2);
        EXPECT_EQ(copy.dotsPerMeterX(), 5669);
        EXPECT_EQ(copy.dotsPerMeterY(), 3780);
        EXPECT_EQ(copy.offset(), QPoint(3, 4));
        EXPECT_EQ(copy.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        EXPECT_EQ(copy.text(QStringLiteral("Description")), QStringLiteral("schermo"));
        copy.setPixel(0, 0, 1); // its memory is writable
        EXPECT_NE(copy, expected);
    }
}
