/*
 * Tests ImageStore, which keeps encoded image assets by id, decodes them when asked, and caches
 * full decodes and previews. Previews are cached in power-of-two buckets, counted against a byte
 * budget, and evicted by recency. Throughout, two QImages with equal cacheKey prove that the store
 * handed back the same pixel data instead of decoding or scaling again. Each test builds its own
 * store from pictures made by the helpers below, so no test depends on another.
 */
#include "core/formats/ImageStore.h"
#include "core/imaging/ImageCoding.h"

#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <thread>
#include <vector>

using namespace vorlix;

namespace {

// Two fixed ids. The tests only need them to differ, but the preview-key check pins the text of
// the first.
const QUuid firstID = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff");
const QUuid secondID = QUuid::fromString(u"00000000-0000-0000-0000-0000000000a2");

// Dereferences the encode result directly and pairs the bytes with a lower-case extension; this
// one passes factor 2, the JPEG helper below passes 1.
ImageAsset pngAsset(const QImage& image) { return {*ImageCoding::encode(image, ImageType::png, 2, 0.9), u"png"_qs}; }

ImageAsset jpegAsset(const QImage& image) { return {*ImageCoding::encode(image, ImageType::jpeg, 1, 0.9), u"jpeg"_qs}; }

// A flat single-colour picture, so that pixel checks stay predictable after scaling or a lossy
// JPEG pass.
QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(ImageStore, PreviewBucketsDoubleFrom256)
{
    struct Case {
        int asked;
        int bucket;
    };
    // Every request up to 256, zero and negatives included, gives 256. Above that comes the next
    // power of two at or above the request: 600 lies between 512 and 1024, so it gives 1024.
    // INT_MAX stops at 1 << 30, the largest power of two an int holds.
    const Case cases[] = {{1, 256},     {256, 256}, {257, 512}, {600, 1024},       {1000, 1024},
                          {1500, 2048}, {0, 256},   {-40, 256}, {INT_MAX, 1 << 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(ImageStore::previewBucket(c.asked), c.bucket);
    }
    // The key is the id's upper-case text without braces, a hyphen, then the bucket number.
    EXPECT_EQ(ImageStore::previewKey(firstID, 512), u"6F9619FF-8B86-D011-B42D-00C04FC964FF-512"_qs);
}

// An id never added gives nullopt and null images from every accessor, including when called
// through the ImageProviding interface.
TEST(ImageStore, UnknownIDsGiveNothing)
{
    ImageStore store;
    store.add(pngAsset(filled(4, 4, Qt::red)), firstID);
    EXPECT_EQ(store.asset(secondID), std::nullopt);
    EXPECT_TRUE(store.image(secondID).isNull());
    EXPECT_TRUE(store.previewImage(secondID, 100).isNull());
    const ImageProviding& provider = store;
    EXPECT_TRUE(provider.previewImage(secondID, 100).isNull());
}

TEST(ImageStore, ImagesAreDecodedOnceAndKeptAsStored)
{
    ImageStore store;
    const ImageAsset asset = jpegAsset(test::cornerImage(40, 20));
    store.add(asset, firstID);
    EXPECT_EQ(store.asset(firstID), asset);
    const QImage first = store.image(firstID);
    EXPECT_EQ(first.size(), QSize(40, 20));
    // The second call returns the same data as the first, so the bytes were decoded only once.
    EXPECT_EQ(store.image(firstID).cacheKey(), first.cacheKey());

    // EXIF orientation is the panel's business: the stored pixels come back unturned.
    store.add({test::withExifOrientation(asset.data, 6), u"jpeg"_qs}, secondID);
    // EXIF orientation 6 is a quarter turn, yet the size stays 40 by 20, not 20 by 40.
    EXPECT_EQ(store.image(secondID).size(), QSize(40, 20));
    EXPECT_EQ(store.previewImage(secondID, 10).size(), QSize(40, 20)); // bucket 256: nothing to reduce
}

TEST(ImageStore, APictureHandedInWithItsBytesServesAsTheirDecode)
{
    // A shot's image arrives with the PNG made from it: it is kept as the decode, in the
    // format a decode gives, and equals what the bytes decode to.
    QImage shot = test::cornerImage(40, 20).convertToFormat(QImage::Format_ARGB32);
    ImageStore store;
    // The third argument hands in an already decoded picture. decodedBytes is above zero at once,
    // before any image() call, so that picture counts as a kept decode.
    store.add(pngAsset(shot), firstID, shot);
    EXPECT_GT(store.decodedBytes(), 0);
    const QImage kept = store.image(firstID);
    // Both the format and the pixels must match a fresh decode of the same bytes, which is why the
    // shot is first converted to ARGB32.
    EXPECT_EQ(kept.format(), ImageCoding::decode(pngAsset(shot).data).format());
    EXPECT_EQ(kept, ImageCoding::decode(pngAsset(shot).data));

    // Replacing the asset forgets the handed-in picture like any decode.
    store.add(pngAsset(filled(8, 8, Qt::red)), firstID);
    // Replacing the asset gives back the 8 by 8 picture, so the handed-in 40 by 20 decode was
    // dropped.
    EXPECT_EQ(store.image(firstID).size(), QSize(8, 8));
}

// Pixels of their own whose release tells the thread it happened on.
struct ReleasedPixels {
    // Owned pixels that the QImage below wraps without copying, so the test decides when they are
    // freed.
    std::vector<uchar> pixels;
    // Set by the QImage cleanup function to the id of the thread that dropped the last reference.
    std::promise<std::thread::id> releasedOn;
};

// When the store goes out of scope it holds the last reference to a 64 MiB decode. The pixels must
// then be released on a thread other than the test's, not freed inline.
TEST(ImageStore, TheLastOwnerLetsALargeDecodeGoOnTheWorkPool)
{
    const int side = 4096; // 64 MiB of pixels
    // In the format its bytes decode to, so that the store keeps it as it is.
    const QImage::Format format = ImageCoding::decode(pngAsset(filled(8, 8, Qt::red)).data).format();
    const QImage picture = filled(side, side, Qt::red).convertToFormat(format);
    // Declared outside the store's block, so the cleanup callback still writes into a live object
    // and the future can be read afterwards.
    ReleasedPixels released{std::vector<uchar>(picture.constBits(), picture.constBits() + picture.sizeInBytes()), {}};
    std::future<std::thread::id> releasedOn = released.releasedOn.get_future();
    {
        ImageStore store;
        // The row stride side * 4 takes four bytes per pixel in the decode format.
        store.add(pngAsset(picture), firstID,
                  QImage(
                      released.pixels.data(), side, side, side * 4, format,
                      [](void* info) {
                          static_cast<ReleasedPixels*>(info)->releasedOn.set_value(std::this_thread::get_id());
                      },
                      &released));
        // Guards the premise: under ImageStore::largeRelease, the thread check below would prove
        // nothing.
        ASSERT_GE(store.decodedBytes(), ImageStore::largeRelease);
    }
    // Waits at most ten seconds, so a release that never comes fails the test instead of hanging
    // it.
    ASSERT_EQ(releasedOn.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(releasedOn.get(), std::this_thread::get_id());
}

TEST(ImageStore, UndecodableAssetsAreKeptButGiveNoImage)
{
    ImageStore store;
    const ImageAsset broken{QByteArray("\x89PNG broken"), u"png"_qs};
    store.add(broken, firstID);
    EXPECT_EQ(store.asset(firstID), broken);
    // The bytes are kept as given, but the image and the preview both come back null.
    EXPECT_TRUE(store.image(firstID).isNull());
    EXPECT_TRUE(store.previewImage(firstID, 300).isNull());
}

TEST(ImageStore, PreviewsShareBucketsAndFitThem)
{
    // The same 3000 by 1500 blue fill goes through identical checks as PNG and as JPEG.
    for (const auto& asset : {pngAsset(filled(3000, 1500, Qt::blue)), jpegAsset(filled(3000, 1500, Qt::blue))}) {
        SCOPED_TRACE(asset.fileExtension.toStdString());
        ImageStore store;
        store.add(asset, firstID);
        const QImage small = store.previewImage(firstID, 1);
        // A request of 1 maps to bucket 256. The 2:1 picture fits by its long side, so the preview
        // is 256 by 128.
        EXPECT_EQ(small.size(), QSize(256, 128));
        // A request of 256 lands in the same bucket and returns the same scaled image.
        EXPECT_EQ(store.previewImage(firstID, 256).cacheKey(), small.cacheKey());

        const QImage medium = store.previewImage(firstID, 600);
        // Requests of 600 and 1000 both map to 1024 and share one 1024 by 512 preview.
        EXPECT_EQ(medium.size(), QSize(1024, 512));
        EXPECT_EQ(store.previewImage(firstID, 1000).cacheKey(), medium.cacheKey());
        EXPECT_EQ(store.previewImage(firstID, 1500).size(), QSize(2048, 1024));

        // A bucket above the image's size gives the decoded full image itself.
        const QImage full = store.image(firstID);
        // A request of 5000 maps to bucket 8192, beyond the 3000-pixel width, so the full decode
        // itself comes back.
        EXPECT_EQ(store.previewImage(firstID, 5000).cacheKey(), full.cacheKey());
        // Checked with tolerances because the JPEG pass loses some accuracy.
        EXPECT_GE(medium.pixelColor(500, 250).blue(), 250);
        EXPECT_LE(medium.pixelColor(500, 250).red(), 5);
    }
}

// Zooming through the magnifications leaves a picture with the two previews last used, and
// while another is made the nearest kept stands in for it, the larger first.
TEST(ImageStore, APictureKeepsTheTwoPreviewsLastUsedAndTheNearestStandsIn)
{
    ImageStore store;
    store.add(pngAsset(filled(3000, 1500, Qt::blue)), firstID);
    EXPECT_TRUE(store.keptNearestPreview(firstID, 600).isNull());
    const QImage small = store.previewImage(firstID, 200);
    const QImage medium = store.previewImage(firstID, 600);
    // Kept now are buckets 256 (from request 200) and 1024 (from request 600). Request 400 maps to
    // 512, and the larger neighbour, 1024, is chosen over 256.
    EXPECT_EQ(store.keptNearestPreview(firstID, 400).cacheKey(), medium.cacheKey());
    // Request 100 maps to 256, which is kept exactly.
    EXPECT_EQ(store.keptNearestPreview(firstID, 100).cacheKey(), small.cacheKey());
    // Request 1500 maps to 2048. Nothing larger is kept, so the nearest, 1024, stands in.
    EXPECT_EQ(store.keptNearestPreview(firstID, 1500).cacheKey(), medium.cacheKey());

    // Using 256 again makes it the more recent of the two, so making 2048 next pushes out 1024,
    // not 256.
    EXPECT_EQ(store.previewImage(firstID, 200).cacheKey(), small.cacheKey());
    const QImage large = store.previewImage(firstID, 1500);
    EXPECT_EQ(store.keptPreview(firstID, 200).cacheKey(), small.cacheKey());
    EXPECT_EQ(store.keptPreview(firstID, 1500).cacheKey(), large.cacheKey());
    EXPECT_TRUE(store.keptPreview(firstID, 600).isNull());
    // The count is exactly the full decode plus the two kept previews, so the dropped 1024 preview
    // is no longer counted.
    EXPECT_EQ(store.decodedBytes(), store.keptImage(firstID).sizeInBytes() + small.sizeInBytes() + large.sizeInBytes());
}

TEST(ImageStore, ReplacingAnAssetForgetsItsDecodedImageAndPreviews)
{
    ImageStore store;
    store.add(pngAsset(filled(600, 300, Qt::red)), firstID);
    store.add(pngAsset(filled(600, 300, Qt::green)), secondID);
    ASSERT_EQ(store.image(firstID).pixelColor(0, 0), QColor(Qt::red));
    ASSERT_EQ(store.previewImage(firstID, 100).pixelColor(0, 0), QColor(Qt::red));
    const QImage otherPreview = store.previewImage(secondID, 100);

    // Same id with a new size and colour. If the caches for firstID stayed, the old red 600 by 300
    // picture would come back.
    store.add(pngAsset(filled(800, 200, Qt::blue)), firstID);
    EXPECT_EQ(store.image(firstID).size(), QSize(800, 200));
    EXPECT_EQ(store.image(firstID).pixelColor(0, 0), QColor(Qt::blue));
    const QImage preview = store.previewImage(firstID, 100);
    // 800 by 200 scaled into bucket 256 gives 256 by 64.
    EXPECT_EQ(preview.size(), QSize(256, 64));
    EXPECT_EQ(preview.pixelColor(0, 0), QColor(Qt::blue));
    // The other image's previews stay.
    EXPECT_EQ(store.previewImage(secondID, 100).cacheKey(), otherPreview.cacheKey());
}

TEST(ImageStore, DecodedImagesStayWithinTheBudgetAndComeBackTheSame)
{
    ImageStore store;
    const std::int64_t oneImage = filled(400, 300, Qt::red).sizeInBytes();
    // Room for three full decodes among eight images, so most of them must be evicted and decoded
    // again.
    store.setDecodedBudget(3 * oneImage);
    std::vector<QUuid> ids;
    std::vector<QImage> originals;
    for (int n = 0; n < 8; ++n) {
        ids.push_back(QUuid::createUuidV5(firstID, QByteArray::number(n)));
        originals.push_back(test::cornerImage(400, 300));
        // Each original gets one distinct pixel at (n, n), so an image served under the wrong id
        // fails the comparison.
        originals.back().setPixelColor(n, n, QColor(n * 30, 0, 0));
        store.add(pngAsset(originals.back()), ids.back());
    }
    // The second round asks again for images the budget pushed out and checks that they decode
    // back identical.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t n = 0; n < ids.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "image " << n << ", round " << round);
            const QImage image = store.image(ids[n]);
            // Both sides are converted to RGB32 because the decoded format need not match
            // cornerImage's.
            EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), originals[n].convertToFormat(QImage::Format_RGB32));
            EXPECT_LE(store.decodedBytes(), store.decodedBudget());
        }
    }
    // The most recently used stay: asking for the last one again decodes nothing.
    const qint64 key = store.image(ids.back()).cacheKey();
    EXPECT_EQ(store.image(ids.back()).cacheKey(), key);

    // A budget lowered below the pictures keeps what the budget in force holds: the two
    // largest decodes with room for their previews.
    store.setDecodedBudget(0);
    // A budget of zero does not stick: it reads back raised to two full decodes plus an eighth of
    // one.
    EXPECT_EQ(store.decodedBudget(), 2 * oneImage + oneImage / 8);
    EXPECT_LE(store.decodedBytes(), store.decodedBudget());
    // Under the raised floor, an evicted image can still be decoded and served.
    EXPECT_FALSE(store.image(ids[0]).isNull());
    EXPECT_LE(store.decodedBytes(), store.decodedBudget());
}

// A picture beyond the budget (a long scrolled shot) is decoded once and kept, however
// often it is asked for; what the budget cannot hold besides it goes.
TEST(ImageStore, APictureLargerThanTheBudgetIsDecodedOnceAndKept)
{
    ImageStore store;
    const QImage large = test::cornerImage(1200, 900);
    store.add(pngAsset(large), firstID);
    store.add(pngAsset(filled(300, 200, Qt::green)), secondID);
    // A quarter of the picture's bytes, so this one decode alone exceeds the budget.
    store.setDecodedBudget(large.sizeInBytes() / 4);
    const QImage first = store.image(firstID);
    EXPECT_EQ(first.convertToFormat(QImage::Format_RGB32), large.convertToFormat(QImage::Format_RGB32));
    // Repeated calls and keptImage all return the same data: the oversized decode is not evicted
    // after it is handed out.
    EXPECT_EQ(store.image(firstID).cacheKey(), first.cacheKey());
    EXPECT_EQ(store.keptImage(firstID).cacheKey(), first.cacheKey());
    // A preview is kept beside it.
    const QImage preview = store.previewImage(firstID, 200);
    EXPECT_EQ(store.keptPreview(firstID, 200).cacheKey(), preview.cacheKey());
    // Making and keeping the preview did not push the full decode out either.
    EXPECT_EQ(store.image(firstID).cacheKey(), first.cacheKey());
}

// What may not wait (the interface thread) gets what is kept now, never a decode.
TEST(ImageStore, KeptImagesAndPreviewsAreOnlyWhatIsAtHand)
{
    ImageStore store;
    store.add(pngAsset(filled(600, 300, Qt::red)), firstID);
    // Right after add nothing is decoded: keptImage is null and decodedBytes is zero.
    EXPECT_TRUE(store.keptImage(firstID).isNull());
    EXPECT_TRUE(store.keptPreview(firstID, 100).isNull());
    EXPECT_EQ(store.decodedBytes(), 0);
    const QImage full = store.image(firstID);
    EXPECT_EQ(store.keptImage(firstID).cacheKey(), full.cacheKey());
    // A bucket that holds the whole picture is the picture itself; a smaller one is made.
    EXPECT_EQ(store.keptPreview(firstID, 1000).cacheKey(), full.cacheKey());
    EXPECT_TRUE(store.keptPreview(firstID, 100).isNull());
    const QImage preview = store.previewImage(firstID, 100);
    EXPECT_EQ(preview.width(), 256);
    EXPECT_EQ(store.keptPreview(firstID, 100).cacheKey(), preview.cacheKey());
    EXPECT_TRUE(store.keptImage(secondID).isNull());
    // With no decode under way for this id, decodeProgress reports nothing.
    EXPECT_EQ(store.decodeProgress(firstID), std::nullopt);
}

TEST(ImageStore, RemovingAnImageForgetsItsBytesDecodesAndPreviews)
{
    ImageStore store;
    store.add(pngAsset(filled(600, 300, Qt::red)), firstID);
    store.add(pngAsset(filled(600, 300, Qt::green)), secondID);
    const QImage kept = store.image(firstID);
    store.previewImage(firstID, 100);
    // Counts the first image's decode and its preview, taken before the second image is decoded.
    const std::int64_t withBoth = store.decodedBytes();
    store.image(secondID);

    store.remove(firstID);
    EXPECT_FALSE(store.contains(firstID));
    EXPECT_TRUE(store.image(firstID).isNull());
    EXPECT_TRUE(store.previewImage(firstID, 100).isNull());
    // After removal, only the second image's full decode is still counted.
    EXPECT_EQ(store.decodedBytes(), store.image(secondID).sizeInBytes());
    EXPECT_GT(withBoth, store.decodedBytes());
    EXPECT_EQ(kept.pixelColor(0, 0), QColor(Qt::red)); // an image handed out stays whole
}

TEST(ImageStore, SeveralThreadsReadAtOnceWhileTheBudgetEvicts)
{
    ImageStore store;
    std::vector<QUuid> ids;
    for (int n = 0; n < 6; ++n) {
        ids.push_back(QUuid::createUuidV5(secondID, QByteArray::number(n)));
        store.add(pngAsset(filled(300, 200, QColor(n * 40, 100, 0))), ids.back());
    }
    // Six images against room for two keeps eviction running during all the reads.
    store.setDecodedBudget(2 * filled(300, 200, Qt::red).sizeInBytes());
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                // Offsetting by t staggers the threads, so they hit different ids, and the same
                // ids at different moments.
                const std::size_t n = std::size_t(i + t) % ids.size();
                // Every third read is a preview in bucket 256. A flat fill keeps its colour
                // through scaling, so pixel (1, 1) still identifies the id.
                const QImage image = (i % 3 == 0) ? store.previewImage(ids[n], 64) : store.image(ids[n]);
                // Red is n * 40, from 0 to 200, distinct for each of the six ids.
                if (image.isNull() || image.pixelColor(1, 1).red() != int(n) * 40)
                    ++wrong;
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(store.decodedBytes(), store.decodedBudget());
}
