/*
 * Tests PngChunks, which inserts or replaces a description text chunk right after IHDR, and reads
 * width, height, description and one more numeric field from the chunks before the pixels. Helpers
 * walk the chunk layout of encoded test images to find offsets. Tests use them to check that
 * everything after IHDR in the original is kept byte for byte, and to damage chosen bytes. Qt's
 * own PNG reader serves as an independent check of what is written. Truncated, corrupted,
 * oversized and random data is fed to both readHeader and withDescription.
 */
#include "core/formats/PngChunks.h"
#include "core/imaging/ImageCoding.h"

#include "support/ImageFixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// Encodes the fixture corner image as PNG; pixelsPerPoint and description pass straight to
// ImageCoding::encode, and the optional result is dereferenced, so the fixture is expected to
// encode.
QByteArray encodedPng(int w, int h, double pixelsPerPoint = 1, const QString& description = {})
{
    return *ImageCoding::encode(test::cornerImage(w, h), ImageType::png, pixelsPerPoint, 0, description);
}

// Where one chunk sits in PNG data; the whole chunk spans length + 12 bytes from offset.
struct ChunkSpan {
    QByteArray type;
    qsizetype offset; // of the length field
    qsizetype length; // of the body
};

// The chunks of well-formed PNG data, in order.
std::vector<ChunkSpan> chunksOf(const QByteArray& png)
{
    std::vector<ChunkSpan> out;
    // Starts past the 8-byte signature; each chunk costs 12 bytes beyond its body (length, type,
    // CRC), so the loop stops once fewer than 12 bytes remain and drops any trailing fragment.
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        // The big-endian length is never checked against the data size, which is why only
        // well-formed input belongs here.
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + pos);
        out.push_back({png.mid(pos + 4, 4), pos, length});
        pos += 12 + length;
    }
    return out;
}

// Offset of the first IDAT's length field, or -1 when the data has no IDAT.
qsizetype firstIdatOffset(const QByteArray& png)
{
    for (const ChunkSpan& c : chunksOf(png))
        if (c.type == "IDAT")
            return c.offset;
    return -1;
}

// Reads the Description text through Qt's PNG plugin, independently of PngChunks, so a wrong
// layout or CRC shows up as a mismatch.
QString textReadByDecoder(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    return reader.text(u"Description"_s);
}

} // namespace

TEST(PngChunks, DescriptionIsAddedWithoutTouchingThePixels)
{
    struct Case {
        QString text;
        const char* chunkType;
    };
    // The expected types show the choice: Latin-1 text, newline included, goes into tEXt, while
    // text outside Latin-1 or containing a tab goes into iTXt.
    const Case cases[] = {
        {u"{\"id\":\"A\",\"pixelWidth\":12}"_s, "tEXt"},
        {u"Finestra «Modifica» — è"_s, "iTXt"}, // the dash is outside Latin-1
        {u"Città è più"_s, "tEXt"},
        {u"スクリーン 📸"_s, "iTXt"},
        {u"riga uno\nriga due"_s, "tEXt"},
        {u"tab\there"_s, "iTXt"},
    };
    // The original has no description, so its second chunk starts at byte 33: 8 of signature plus
    // 25 of IHDR (4 length, 4 type, 13 body, 4 CRC).
    const QByteArray original = encodedPng(12, 7, 2);
    const qsizetype pixelsStart = firstIdatOffset(original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<QByteArray> png = PngChunks::withDescription(original, c.text);
        ASSERT_TRUE(png);
        const std::vector<ChunkSpan> chunks = chunksOf(*png);
        ASSERT_GE(chunks.size(), 2u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, c.chunkType);
        // Everything after the new chunk is the original, byte for byte.
        EXPECT_EQ(png->size() - chunks[2].offset, original.size() - 33);
        EXPECT_TRUE(png->endsWith(original.mid(33)));
        EXPECT_EQ(png->mid(firstIdatOffset(*png)), original.mid(pixelsStart));

        const std::optional<PngChunks::Header> header = PngChunks::readHeader(*png);
        ASSERT_TRUE(header);
        // 144.0 is what readHeader reports for images encoded with pixelsPerPoint 2, here and in
        // the later tests.
        EXPECT_EQ(*header, (PngChunks::Header{12, 7, c.text, 144.0}));
        // An ordinary decoder agrees, CRCs included (Qt's reader simplifies white space).
        EXPECT_EQ(textReadByDecoder(*png), c.text.simplified());
        EXPECT_EQ(ImageCoding::decode(*png), ImageCoding::decode(original));
    }
}

TEST(PngChunks, AnEarlierDescriptionIsReplaced)
{
    // Encoded with a description already, so withDescription must replace that chunk rather than
    // add a second.
    const QByteArray original = encodedPng(5, 5, 1, u"vecchia"_s);
    ASSERT_EQ(PngChunks::readHeader(original)->description, u"vecchia"_s);

    const QByteArray png = *PngChunks::withDescription(original, u"nuova"_s);
    int descriptions = 0;
    // A body begins 8 bytes past the length field; any chunk holding the description starts with
    // the keyword and its NUL separator, whatever its type.
    for (const ChunkSpan& c : chunksOf(png))
        if (png.mid(c.offset + 8, c.length).startsWith("Description\0"_ba))
            ++descriptions;
    EXPECT_EQ(descriptions, 1);
    EXPECT_EQ(PngChunks::readHeader(png)->description, u"nuova"_s);
    EXPECT_EQ(textReadByDecoder(png), u"nuova"_s);
}

TEST(PngChunks, OnlyWholePngDataTakesADescription)
{
    const QByteArray png = encodedPng(6, 4);
    QByteArray badIhdrCrc = png;
    // Byte 29 (8 + 8 + 13) is the first CRC byte of IHDR; XOR with 0x55 makes the stored CRC wrong
    // while the header fields stay valid.
    badIhdrCrc[8 + 8 + 13] = char(badIhdrCrc[8 + 8 + 13] ^ 0x55);
    QByteArray overrun = png;
    // Overwrites the first IDAT's length with 0x7ffffff0, far more than the data holds, so lengths
    // must be checked against the remaining bytes.
    qToBigEndian<quint32>(0x7ffffff0, overrun.data() + firstIdatOffset(png));

    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", {}},
        {"not a PNG", *ImageCoding::encode(test::cornerImage(6, 4), ImageType::jpeg, 1, 0.8)},
        {"signature only", png.left(8)},
        {"no IEND", png.left(png.size() - 12)},
        {"cut inside the pixels", png.left(firstIdatOffset(png) + 20)},
        {"damaged IHDR", badIhdrCrc},
        {"chunk longer than the data", overrun},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        // Writing demands whole data: a file cut before IEND or inside IDAT is refused just like
        // one that is not PNG at all.
        EXPECT_EQ(PngChunks::withDescription(data, u"x"_s), std::nullopt);
    }
}

TEST(PngChunks, HeaderReadingSurvivesDamagedData)
{
    // Chunk 1 is the inserted tEXt, and the 144.0 comes from a chunk after it, as the
    // cut-inside-the-text case shows.
    const QByteArray good = *PngChunks::withDescription(encodedPng(9, 3, 2), u"testo"_s);
    const ChunkSpan text = chunksOf(good)[1];
    ASSERT_EQ(text.type, "tEXt");

    QByteArray badTextCrc = good;
    // offset + 8 + length is the text chunk's CRC; flipping its lowest bit leaves the length and
    // all later chunks intact.
    badTextCrc[text.offset + 8 + text.length] = char(badTextCrc[text.offset + 8 + text.length] ^ 1);
    QByteArray hugeText = good;
    qToBigEndian<quint32>(0xfffffff0, hugeText.data() + text.offset);
    QByteArray zeroWidth = good;
    // Byte 16 is the IHDR width field (8 signature + 4 length + 4 type).
    qToBigEndian<quint32>(0, zeroWidth.data() + 16);
    QByteArray firstNotIhdr = good;
    // Byte 12 is the first chunk's type field.
    firstNotIhdr.replace(12, 4, "pHYs");

    struct Case {
        const char* name;
        QByteArray data;
        std::optional<PngChunks::Header> expected;
    };
    // A chunk whose CRC fails is skipped and reading goes on, so 144.0 survives; a cut or an
    // impossible length ends reading and keeps what came before; any fault in the signature or
    // IHDR gives no header. Data cut at the first IDAT still yields the full header.
    const Case cases[] = {
        {"whole", good, PngChunks::Header{9, 3, u"testo"_s, 144.0}},
        {"header only", good.left(firstIdatOffset(good)), PngChunks::Header{9, 3, u"testo"_s, 144.0}},
        {"damaged text ignored", badTextCrc, PngChunks::Header{9, 3, std::nullopt, 144.0}},
        {"cut inside the text", good.left(text.offset + 20), PngChunks::Header{9, 3, std::nullopt, std::nullopt}},
        {"length beyond the data", hugeText, PngChunks::Header{9, 3, std::nullopt, std::nullopt}},
        {"zero width", zeroWidth, std::nullopt},
        {"IHDR not first", firstNotIhdr, std::nullopt},
        {"cut inside IHDR", good.left(20), std::nullopt},
        {"empty", {}, std::nullopt},
        {"text", "Description\0{}"_ba, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PngChunks::readHeader(c.data), c.expected);
    }
}

// A history record is about 250 bytes; one longer than a few KiB counts as none, however
// it is stored, so a crafted file costs no more to list than a real one.
TEST(PngChunks, ADescriptionLongerThanARecordMayBeCountsAsNone)
{
    const QByteArray picture = encodedPng(4, 3);
    // Splices a hand-built chunk in right after IHDR, at byte 33.
    const auto withChunk = [&](const QByteArray& chunk) { return picture.left(33) + chunk + picture.mid(33); };
    // qCompress prefixes a 4-byte big-endian uncompressed length; dropping it leaves the plain
    // zlib stream a zTXt body carries.
    const auto compressed = [](const QByteArray& text) { return qCompress(text, 9).mid(4); };
    const qsizetype limit = PngChunks::maximumDescriptionLength;
    const QByteArray atLimit(limit, 'a');
    const QByteArray beyond(limit + 1, 'a');
    struct Case {
        const char* what;
        QByteArray png;
        std::optional<QString> expected;
    };
    // zTXt bodies are keyword, NUL separator, a zero compression-method byte, then the zlib
    // stream; the two zero bytes are the separator and method.
    const Case cases[] = {
        {"tEXt at the limit", *PngChunks::withDescription(picture, QString::fromLatin1(atLimit)),
         QString::fromLatin1(atLimit)},
        {"tEXt beyond", *PngChunks::withDescription(picture, QString::fromLatin1(beyond)), std::nullopt},
        // Counted in stored bytes: two of UTF-8 for each of these letters.
        {"iTXt beyond", *PngChunks::withDescription(picture, QString(limit / 2 + 1, u'ā')), std::nullopt},
        {"zTXt at the limit",
         withChunk(PngChunks::chunk("zTXt", "Description" + QByteArray(2, '\0') + compressed(atLimit))),
         QString::fromLatin1(atLimit)},
        // 16 MiB of nesting in 16 KB, inflated no further than the limit.
        {"zTXt inflating to 16 MiB",
         withChunk(
             PngChunks::chunk("zTXt", "Description" + QByteArray(2, '\0') + compressed(QByteArray(16 << 20, '[')))),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PngChunks::Header> header = PngChunks::readHeader(c.png);
        // An over-long description drops only the description; the header is still returned with
        // its width.
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->description, c.expected);
        EXPECT_EQ(header->width, 4);
    }
}

TEST(PngChunks, HeaderReadingStopsAtThePixels)
{
    const QByteArray png = *PngChunks::withDescription(encodedPng(300, 200), u"testo"_s);
    QBuffer device;
    device.setData(png);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    ASSERT_TRUE(PngChunks::readHeader(device));
    // The length and type of the first IDAT are read, none of its body.
    EXPECT_EQ(device.pos(), firstIdatOffset(png) + 8);
}

TEST(PngChunks, ArbitraryBytesNeverBreakTheReaderOrWriter)
{
    const QByteArray png = *PngChunks::withDescription(encodedPng(16, 16, 2), u"{\"a\":1}"_s);
    // A fixed seed makes the 3000 rounds identical on every run, so a failure reproduces.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        QByteArray data = png;
        // Each round starts from the valid PNG and overwrites one to four random positions with
        // random bytes.
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            data[qsizetype(random() % std::uint32_t(data.size()))] = char(random());
        // Every third round also truncates to a random length below the current size, possibly to
        // empty.
        if (round % 3 == 0)
            data.truncate(qsizetype(random() % std::uint32_t(data.size())));
        const auto header = PngChunks::readHeader(data);
        if (header) {
            EXPECT_GT(header->width, 0);
            EXPECT_GT(header->height, 0);
        }
        // Whatever withDescription accepts must read back with the new description.
        if (const auto written = PngChunks::withDescription(data, u"y"_s)) {
            const auto rewritten = PngChunks::readHeader(*written);
            ASSERT_TRUE(rewritten);
            EXPECT_EQ(rewritten->description, u"y"_s);
        }
    }
}
