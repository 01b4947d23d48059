#include "app/editor/document/ShownImages.h"

#include "core/imaging/ImageCoding.h"

#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace std::chrono_literals;

namespace {

const QUuid pictureID = QUuid::fromString(u"00000000-0000-0000-0000-0000000000b1");

ImageAsset pngAsset(const QImage& image) { return {*ImageCoding::encode(image, ImageType::png, 1, 0.9), u"png"_qs}; }

} // namespace

// A large picture not decoded yet is no image while it is decoded away from the caller;
// once it arrives it is the store's decode, and its preview follows the same way.
TEST(ShownImages, APictureArrivesOnceDecodedWithoutTheCallerWaiting)
{
    ImageStore store;
    const QImage picture = test::cornerImage(2600, 1700);
    store.add(pngAsset(picture), pictureID);
    ShownImages shown(store);
    QSignalSpy arrived(&shown, &ShownImages::arrived);

    EXPECT_TRUE(shown.image(pictureID).isNull());
    EXPECT_TRUE(shown.loading(pictureID).has_value());
    ASSERT_TRUE(test::waitUntil([&] { return arrived.count() > 0; }, 10s));
    EXPECT_EQ(shown.image(pictureID).convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(shown.image(pictureID).cacheKey(), store.keptImage(pictureID).cacheKey());
    EXPECT_FALSE(shown.loading(pictureID).has_value());

    // While its preview is made, the full picture stands in for it.
    EXPECT_EQ(shown.previewImage(pictureID, 300).cacheKey(), store.keptImage(pictureID).cacheKey());
    ASSERT_TRUE(test::waitUntil([&] { return arrived.count() > 1; }, 10s));
    const QImage preview = shown.previewImage(pictureID, 300);
    EXPECT_EQ(preview.width(), 512);

    // At another magnification the preview shown before stands in until the new one is made.
    EXPECT_EQ(shown.previewImage(pictureID, 1200).cacheKey(), preview.cacheKey());
    ASSERT_TRUE(test::waitUntil([&] { return arrived.count() > 2; }, 10s));
    EXPECT_EQ(shown.previewImage(pictureID, 1200).width(), 2048);
}

// Bytes that decode to nothing are told as unreadable once, and not decoded again at
// every paint that asks for them.
TEST(ShownImages, AnUnreadablePictureIsToldAndNotTriedAgain)
{
    ImageStore store;
    QByteArray damaged = pngAsset(test::cornerImage(2600, 1700)).data;
    damaged.chop(damaged.size() / 2);
    store.add({damaged, u"png"_qs}, pictureID);
    ShownImages shown(store);
    QSignalSpy arrived(&shown, &ShownImages::arrived);

    EXPECT_TRUE(shown.image(pictureID).isNull());
    ASSERT_TRUE(test::waitUntil([&] { return shown.isUnreadable(pictureID); }, 10s));
    const int told = arrived.count();
    EXPECT_TRUE(shown.image(pictureID).isNull());
    EXPECT_TRUE(shown.previewImage(pictureID, 100).isNull());
    test::processEventsFor(200ms);
    EXPECT_EQ(arrived.count(), told);
    EXPECT_FALSE(shown.loading(pictureID).has_value());
}

// A screenshot-sized picture is decoded when first asked for, as it always was: its
// window shows it from the first paint.
TEST(ShownImages, ASmallPictureIsAtHandWhenFirstAskedFor)
{
    ImageStore store;
    const QImage picture = test::cornerImage(1920, 1080);
    store.add(pngAsset(picture), pictureID);
    ShownImages shown(store);
    EXPECT_EQ(shown.image(pictureID).convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_FALSE(shown.loading(pictureID).has_value());
}
