/*
 * Tests the clipboard side of the program through Pasteboard. Pasteboard::pngMimeData builds the
 * formats for one PNG copy. Pasteboard::Clipboard then takes copies either through Qt's clipboard,
 * when it is built with nullptr, or through a ClipboardWriter it is given. With a writer it offers
 * types whose bytes are delivered later through futures, and it reports what is offered and can be
 * pasted. The last test checks how image file URLs are picked from dropped or pasted data.
 */
#include "app/support/Pasteboard.h"

#include "app/support/CopyNotice.h"
#include "platform/ClipboardWriter.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPromise>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace vorlix;
using vorlix::test::pngOf;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The half-transparent pixel makes the ARGB comparisons below also check that alpha survives the
// PNG round trip, not only the colour.
QImage smallPicture()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(3, 2, QColor(250, 0, 0, 128));
    return image;
}

} // namespace

// The two cases differ only in the TIFF. Without it, two formats are offered; with it, image/tiff
// sits between the PNG and the decoded image.
TEST(Pasteboard, PNGDataComesFirstThenTIFFThenTheImageForOtherTypes)
{
    const QByteArray png = pngOf(smallPicture());
    struct Case {
        std::optional<QByteArray> tiff;
        QStringList formats;
    };
    const Case cases[] = {
        {std::nullopt, {u"image/png"_s, u"application/x-qt-image"_s}},
        {QByteArray("II*\0tiff", 8), {u"image/png"_s, u"image/tiff"_s, u"application/x-qt-image"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiff.has_value());
        // The PNG bytes go in unchanged; the image format is expected to decode from them, which
        // is why the picture compares pixel for pixel.
        const std::unique_ptr<QMimeData> data = Pasteboard::pngMimeData(png, c.tiff);
        EXPECT_EQ(data->formats(), c.formats);
        EXPECT_EQ(data->data(u"image/png"_s), png);
        if (c.tiff) {
            EXPECT_EQ(data->data(u"image/tiff"_s), *c.tiff);
        }
        ASSERT_TRUE(data->hasImage());
        EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32), smallPicture());
    }
}

// A shot's PNG past a megabyte waits for a paste outside the program's memory: the clipboard
// holds none of the bytes it was given, and still gives them all, and the picture.
TEST(Pasteboard, ALargePNGIsGivenWholeWithoutBeingHeldInMemory)
{
    // Each pixel takes the next step of a simple linear congruential sequence, so the noise barely
    // compresses and its PNG passes the 1 << 20 bytes (1,048,576) that the next assertion needs.
    QImage noise(900, 700, QImage::Format_RGB32);
    std::uint32_t seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1103515245 + 12345) >> 8);
    const QByteArray png = pngOf(noise);
    ASSERT_GT(png.size(), 1 << 20);

    // nullptr means no session writer, so the copy goes to Qt's own clipboard.
    Pasteboard::Clipboard qtClipboard(nullptr);
    qtClipboard.copyPNG(png, std::nullopt, std::nullopt, nullptr);
    // isDetached holds only if no other QByteArray shares png's buffer, so the clipboard kept no
    // implicitly shared copy of the bytes.
    EXPECT_TRUE(png.isDetached()) << "the clipboard shares the bytes";
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), (QStringList{u"image/png"_s, u"application/x-qt-image"_s}));
    EXPECT_EQ(data->data(u"image/png"_s), png);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32), noise);
}

// Qt converts and scales pictures on its global pool while the interface thread waits for
// them: a large picture's copy is encoded on threads of the program's own.
TEST(Pasteboard, CopyingAPictureLeavesQtsGlobalPoolToItsDrawing)
{
    // 2400 by 2000 is 4.8 million pixels of noise, large enough that its encoding takes a while
    // and runs on threads.
    QImage noise(2400, 2000, QImage::Format_RGB32);
    std::uint32_t seed = 11;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1103515245 + 12345) >> 8);
    // Text is set first so the wait below can only end once the image's copy has replaced it.
    QGuiApplication::clipboard()->setText(u"prima"_s);

    Pasteboard::Clipboard qtClipboard(nullptr);
    qtClipboard.copyImage(noise, 1, std::nullopt, nullptr);
    // busiest keeps the highest active count of Qt's global pool seen at any sample while the copy
    // is being made; the test expects it to stay 0.
    int busiest = 0;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            busiest = std::max(busiest, QThreadPool::globalInstance()->activeThreadCount());
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(u"image/png"_s);
        },
        30s));
    EXPECT_EQ(busiest, 0);
    EXPECT_EQ(QImage::fromData(QGuiApplication::clipboard()->mimeData()->data(u"image/png"_s)), noise);
}

TEST(Pasteboard, CopyReplacesTheClipboardAndShowsTheNoticeWhenGiven)
{
    const QByteArray png = pngOf(smallPicture());
    QGuiApplication::clipboard()->setText(u"prima"_s);

    Pasteboard::Clipboard qtClipboard(nullptr);
    qtClipboard.copyPNG(png, std::nullopt, std::nullopt, nullptr);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasText());
    EXPECT_EQ(data->data(u"image/png"_s), png);
    // With no notice text given, no copy notice is shown.
    EXPECT_EQ(CopyNotice::current(), nullptr);

    qtClipboard.copyPNG(png, std::nullopt, u"Immagine copiata"_s, nullptr);
    ASSERT_NE(CopyNotice::current(), nullptr);
    EXPECT_EQ(CopyNotice::current()->accessibleName(), u"Immagine copiata"_s);
    // The notice closes on its own within four seconds. The deferred deletes then run so that the
    // closed widget is really gone before the next test.
    EXPECT_TRUE(test::waitUntil([] { return CopyNotice::current() == nullptr; }, 4s));
    test::runDeferredDeletes();
}

namespace {

// The session's writer as a test gives it: it keeps every offer, and holds the clipboard
// until another program takes it.
struct FakeClipboardWriter final : ClipboardWriter {
    // Every list of types passed to offer, in call order, so a test can read back each copy's
    // bytes.
    std::vector<std::vector<Type>> offers;
    // Set by each offer. A test clears it to act as another program taking the clipboard.
    bool held = false;

    void offer(std::vector<Type> types) override
    {
        offers.push_back(std::move(types));
        held = true;
    }
    // Reports ownership from held alone, so clearing held is all it takes for Pasteboard to see
    // the clipboard as lost.
    bool owns() const override { return held; }
    void handOver() override {}
};

QStringList namesOf(const std::vector<ClipboardWriter::Type>& types)
{
    QStringList names;
    for (const ClipboardWriter::Type& type : types)
        names << type.name;
    return names;
}

QByteArray bytesOf(const ClipboardWriter::Type& type)
{
    // The future from deliver is waited on synchronously. The whole size is then read from offset
    // 0, and a failed read gives an empty array.
    const std::shared_ptr<const ClipboardWriter::Bytes> bytes = QFuture(type.deliver()).result();
    QByteArray whole(bytes->size(), Qt::Uninitialized);
    return bytes->read(0, whole.data(), whole.size()) ? whole : QByteArray();
}

} // namespace

// Where the session has a writer, every copy goes through it, offered at once while its
// picture is still being made, and a paste reads our copy from it until another program
// takes the clipboard; Qt's clipboard is left alone meanwhile.
TEST(Pasteboard, CopiesGoToTheWriterTheClipboardIsGivenAndArePastedFromIt)
{
    QGuiApplication::clipboard()->setText(u"prima"_s);
    FakeClipboardWriter writer;
    Pasteboard::Clipboard clipboard(&writer);
    // The change count before the copy, so the test can check that one copy raises it by exactly
    // one.
    const std::int64_t before = clipboard.changeCount();

    // The promise is started but not finished, so the picture's PNG is still being made when the
    // copy is offered.
    QPromise<std::shared_ptr<const ClipboardWriter::Bytes>> making;
    making.start();
    Pasteboard::Picture picture;
    picture.png = making.future();
    picture.size = smallPicture().size();
    // The writer already holds one offer while the PNG is pending, which shows the copy is offered
    // at once rather than after encoding.
    clipboard.copy({picture, {}}, std::nullopt, nullptr);
    ASSERT_EQ(writer.offers.size(), 1u);
    const QStringList offered = namesOf(writer.offers[0]);
    EXPECT_EQ(offered.mid(0, 2), (QStringList{u"image/png"_s, u"application/x-qt-image"_s}));
    EXPECT_EQ(clipboard.changeCount(), before + 1);
    // Qt's clipboard keeps its earlier text, since the copy went only to the writer.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"prima"_s);
    EXPECT_EQ(clipboard.offered(), (Pasteboard::Offered{.types = offered, .image = true}));

    // The offer is taken before the PNG exists; its data request below resolves only once the
    // promise gets its result.
    const Pasteboard::Offer offer = QCoro::waitFor(clipboard.offer());
    EXPECT_EQ(offer.formats(), offered);
    const QByteArray png = pngOf(smallPicture());
    making.addResult(ClipboardWriter::Bytes::inMemory(png));
    making.finish();
    EXPECT_EQ(QCoro::waitFor(offer.data(u"image/png"_s)), png);

    // A text copy becomes a second offer holding only text/plain, and its bytes are the text
    // itself.
    clipboard.copyText(u"ciao"_s);
    ASSERT_EQ(writer.offers.size(), 2u);
    ASSERT_EQ(namesOf(writer.offers[1]), QStringList{u"text/plain"_s});
    EXPECT_EQ(bytesOf(writer.offers[1][0]), "ciao");
    EXPECT_EQ(clipboard.offered(), (Pasteboard::Offered{.types = {u"text/plain"_s}, .image = false}));

    // Another program takes the clipboard: what Qt's holds is offered again.
    writer.held = false;
    // With held false, offered now reports Qt's clipboard, whose text is still the one set at the
    // start.
    const std::optional<Pasteboard::Offered> theirs = clipboard.offered();
    ASSERT_TRUE(theirs.has_value());
    EXPECT_TRUE(theirs->types.contains(u"text/plain"_s));
    EXPECT_EQ(QCoro::waitFor(QCoro::waitFor(clipboard.offer()).data(u"text/plain"_s)), "prima");
}

TEST(Pasteboard, ImageFileUrlsKeepLocalImageFilesInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    // Empty files, apart from the two folders made next, test names and extensions only: an
    // upper-case JPG, a plain text file, a name without extension, an unknown extension and an
    // SVG.
    for (const char* name : {"secondo.png", "primo.JPG", "note.txt", "senza", "strano.xyzq", "vettoriale.svg"}) {
        QFile file(root.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(root.mkdir(u"cartella"_s));
    ASSERT_TRUE(root.mkdir(u"cartella.png"_s));
    const auto file = [&](const char* name) { return QUrl::fromLocalFile(root.filePath(QString::fromLatin1(name))); };

    QMimeData data;
    data.setUrls({
        file("cartella"),
        file("secondo.png"),
        file("note.txt"),
        QUrl(u"https://example.invalid/remoto.png"_s),
        file("senza"),
        file("cartella.png"),
        file("primo.JPG"),
        file("strano.xyzq"),
        file("vettoriale.svg"),
    });
    // Kept, in their given order, are only local files with an image extension, matched regardless
    // of case and including SVG. Left out are folders, even one named like a PNG, the remote URL,
    // the text file, the unknown extension and the name without one.
    EXPECT_EQ(Pasteboard::imageFileUrls(data),
              (QList<QUrl>{file("secondo.png"), file("primo.JPG"), file("vettoriale.svg")}));

    EXPECT_TRUE(Pasteboard::imageFileUrls(QMimeData()).isEmpty());
}
