// Pictures put on the clipboard, read back by another program through the real X clipboard.

#include "app/support/Pasteboard.h"
#include "support/ImageFixtures.h"
#include "support/TestClipboard.h"
#include "support/desktop/DesktopTools.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

QImage picture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    for (int x = 0; x < 40; ++x)
        image.setPixelColor(x, x % 30, QColor(250, 160, 60));
    return image;
}

} // namespace

TEST(PasteboardOnX11, AnotherProgramReadsThePNGByteForByteAndOtherTypesFromIt)
{
    // Bytes after the PNG's end: readers get exactly the bytes written, not a re-encoding,
    // from memory and, past a megabyte, from the file the PNG waits in.
    for (const qsizetype trailing : {qsizetype(14), qsizetype(1536) << 10}) {
        SCOPED_TRACE(trailing);
        const QByteArray png = pngOf(picture()) + QByteArray(trailing, 't');
        const QByteArray tiff("II*\0not decoded by anyone", 25);
        test::clipboard().copyPNG(png, tiff, std::nullopt, nullptr);

        const std::optional<QByteArray> readPNG = readClipboard(u"image/png"_s);
        ASSERT_TRUE(readPNG.has_value());
        EXPECT_EQ(*readPNG, png);
        EXPECT_EQ(readClipboard(u"image/tiff"_s), tiff);

        // A type we did not write is made from the picture on request.
        const std::optional<QByteArray> bmp = readClipboard(u"image/bmp"_s);
        ASSERT_TRUE(bmp.has_value());
        EXPECT_EQ(QImage::fromData(*bmp, "BMP").convertToFormat(QImage::Format_RGB32), picture());
    }
}
