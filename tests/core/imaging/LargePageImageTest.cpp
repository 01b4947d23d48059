#include "core/imaging/LargePageImage.h"
#include "support/ProcessMappings.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorlix;
using vorlix::test::isMapped;
using namespace std::chrono_literals;

// Large pictures (past one 2 MB page), rows with padding, and a small one in plain memory:
// each has QImage's own row length and keeps what is written into it.
TEST(LargePageImagePool, PicturesHaveQImageRowsAndHoldWhatIsWritten)
{
    const struct {
        int width, height;
        QImage::Format format;
    } cases[] = {{1200, 900, QImage::Format_RGB32},
                 {2001, 1100, QImage::Format_Indexed8},
                 {801, 700, QImage::Format_RGB888},
                 {40, 30, QImage::Format_ARGB32}};
    LargePageImagePool pool;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        QImage image = pool.image(QSize(c.width, c.height), c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.bytesPerLine(), QImage(c.width, c.height, c.format).bytesPerLine());
        for (int y = 0; y < c.height; ++y)
            std::fill_n(image.scanLine(y), image.bytesPerLine(), uchar(y * 7));
        EXPECT_EQ(image.constScanLine(c.height - 1)[image.bytesPerLine() - 1], uchar((c.height - 1) * 7));
    }
    EXPECT_TRUE(pool.image(QSize(0, 10), QImage::Format_RGB32).isNull());
}

// Memory no image holds serves the next picture that fits, the held one never; what no
// image has held for the time given goes back, and at most two blocks are kept unused.
TEST(LargePageImagePool, KeepsMemoryNoImageHoldsForTheNextPictureUntilUnusedForTheTimeGiven)
{
    LargePageImagePool pool;
    const QSize screen(1024, 768);
    QImage first = pool.image(screen, QImage::Format_RGB32);
    const uchar* firstBits = first.constBits();
    const QImage held = pool.image(screen, QImage::Format_RGB32);
    EXPECT_NE(held.constBits(), firstBits) << "a held picture's memory is not handed out";

    first = QImage();
    QImage again = pool.image(QSize(1000, 700), QImage::Format_RGB32);
    EXPECT_EQ(again.constBits(), firstBits) << "memory let go of serves a picture it fits";
    again = QImage();
    EXPECT_NE(pool.image(QSize(2048, 768), QImage::Format_RGB32).constBits(), firstBits) << "too small";

    EXPECT_TRUE(pool.releaseUnusedFor(1h));
    EXPECT_TRUE(isMapped(firstBits));
    EXPECT_TRUE(pool.releaseUnusedFor(0ms)) << "the held picture's memory stays";
    EXPECT_FALSE(isMapped(firstBits));
    EXPECT_TRUE(isMapped(held.constBits()));

    // Four pictures let go of at once: two of their blocks stay for the next ones.
    std::vector<QImage> burst;
    for (int i = 0; i < 4; ++i)
        burst.push_back(pool.image(screen, QImage::Format_RGB32));
    std::vector<const uchar*> bits;
    for (const QImage& image : burst)
        bits.push_back(image.constBits());
    burst.clear();
    const QImage larger = pool.image(QSize(4096, 768), QImage::Format_RGB32);
    // The new block's mapping, a large page longer than its picture to start on a large
    // page's boundary, which may take the place of blocks given back.
    const uchar* const newStart = larger.constBits() - (2 << 20);
    const uchar* const newEnd = larger.constBits() + larger.sizeInBytes() + (2 << 20);
    EXPECT_EQ(std::count_if(bits.begin(), bits.end(),
                            [&](const uchar* b) { return isMapped(b) && (b < newStart || b >= newEnd); }),
              2);
}
