/*
 * Reads and edits the chunk layer of PNG data without decoding any pixels. headerChunks walks from
 * the signature to the first IDAT or IEND and keeps only IHDR, pHYs and small text chunks whose
 * CRC matches. readHeader parses that slice for size, description and density.
 * withDescriptionPieces walks a whole PNG up to IEND and returns views of the original bytes, with
 * a new Description chunk after IHDR and the old ones left out; withDescription joins those views.
 * chunk and chunkCRC build the length-type-body-CRC framing.
 */
#include "core/formats/PngChunks.h"

#include "core/imaging/ImageCoding.h"
#include "core/imaging/PngWithoutText.h"

#include <QBuffer>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix::PngChunks {

namespace {

constexpr QByteArrayView signature("\x89PNG\r\n\x1a\n", 8);
constexpr QByteArrayView descriptionKeyword("Description");
// The PNG format limits every chunk length to 2^31 - 1.
constexpr quint32 maximumChunkLength = 0x7fffffff;
// IHDR's body is width and height (4 bytes each) plus five one-byte fields: 4 + 4 + 5 = 13.
constexpr qint64 ihdrLength = 13;

quint32 bigEndian32(const char* p) { return qFromBigEndian<quint32>(p); }

void appendBigEndian32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Any four ASCII letters pass; the letter cases that mark a chunk as critical or ancillary are not
// checked.
bool isChunkType(QByteArrayView type) { return type.size() == 4 && std::all_of(type.begin(), type.end(), isLetter); }

bool isTextType(QByteArrayView type) { return type == "tEXt" || type == "zTXt" || type == "iTXt"; }

bool isDescriptionChunk(QByteArrayView type, QByteArrayView body)
{
    // The body must start with exactly "Description" followed by its null separator, so a keyword
    // such as "DescriptionX" does not match. The size test keeps the index in range.
    return isTextType(type) && body.size() > descriptionKeyword.size() && body.startsWith(descriptionKeyword) &&
           body[descriptionKeyword.size()] == '\0';
}

bool isPrintableLatin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // Line feed is the one control character kept, and 0x7f to 0xa0 are excluded, so such text
        // goes into an iTXt chunk instead.
        return u == u'\n' || (u >= 0x20 && u <= 0x7e) || (u >= 0xa1 && u <= 0xff);
    });
}

} // namespace

quint32 chunkCRC(QByteArrayView type, QByteArrayView body)
{
    // The CRC covers the type and the body, never the length.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), uInt(type.size()));
    // zlib takes uInt lengths; feed long bodies in pieces.
    const char* p = body.data();
    qsizetype left = body.size();
    while (left > 0) {
        // 2^30 fits in uInt, so a 3 GiB body is fed in three pieces.
        const uInt n = uInt(std::min<qsizetype>(left, qsizetype(1) << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(p), n);
        p += n;
        left -= n;
    }
    return quint32(crc);
}

QByteArray chunk(QByteArrayView type, QByteArrayView body)
{
    QByteArray out;
    // The 12 extra bytes are the 4-byte length, the 4-byte type and the 4-byte CRC.
    out.reserve(12 + body.size());
    appendBigEndian32(out, quint32(body.size()));
    out.append(type);
    out.append(body);
    appendBigEndian32(out, chunkCRC(type, body));
    return out;
}

QByteArray textChunk(QByteArrayView keyword, const QString& text)
{
    QByteArray body(keyword.data(), keyword.size());
    // The null byte separates the keyword from the rest in both tEXt and iTXt.
    body.append('\0');
    if (isPrintableLatin1(text)) {
        body.append(text.toLatin1());
        return chunk("tEXt", body);
    }
    // compression flag 0, method 0, empty language tag, empty translated keyword
    body.append("\0\0\0\0", 4);
    // iTXt text is UTF-8, so any character fits.
    body.append(text.toUtf8());
    return chunk("iTXt", body);
}

std::optional<QByteArray> headerChunks(QIODevice& device)
{
    // The signature stays at the front of the result, so the result begins like a PNG.
    QByteArray out = device.read(signature.size());
    if (out != signature)
        return std::nullopt;
    // On a sequential device the size is unknown (-1), which turns off the fit check below; a
    // short read then ends the walk instead.
    const qint64 size = device.isSequential() ? -1 : device.size();
    for (int index = 0; index < maximumHeaderChunks; ++index) {
        char head[8];
        if (device.read(head, 8) != 8)
            break;
        const quint32 length = bigEndian32(head);
        const QByteArrayView type(head + 4, 4);
        if (length > maximumChunkLength || !isChunkType(type))
            break;
        // The body and its 4-byte CRC must fit in what is left. For example, a length of 1000 with
        // 500 bytes left stops the walk before any read.
        if (size >= 0 && qint64(length) + 4 > size - device.pos())
            break;
        // The walk stops at the pixel data; an IEND here means a picture with no pixels.
        if (type == "IDAT" || type == "IEND")
            break;
        // IHDR comes first, or the data is no PNG a decoder would open.
        const bool first = index == 0;
        if (first && (type != "IHDR" || length != ihdrLength))
            break;
        // Text bodies longer than maximumTextChunkLength are skipped unread, which bounds the
        // memory used per chunk.
        const bool wanted = first || type == "pHYs" || (isTextType(type) && length <= maximumTextChunkLength);
        if (!wanted) {
            // A skip that runs short ends the walk.
            if (!skipBytes(device, qint64(length) + 4))
                break;
            continue;
        }
        const QByteArray rest = device.read(qint64(length) + 4);
        if (rest.size() != qint64(length) + 4)
            break;
        const QByteArrayView body(rest.constData(), length);
        if (bigEndian32(rest.constData() + length) != chunkCRC(type, body)) {
            // A damaged IHDR leaves only the signature, which readHeader then refuses as too
            // short.
            if (first)
                break;
            continue; // a damaged ancillary chunk is ignored, as decoders do
        }
        out.append(head, 8);
        out.append(rest);
    }
    // Every break still returns what was gathered, so a truncated file yields the header chunks
    // read so far.
    return out;
}

std::optional<Header> readHeader(QIODevice& device)
{
    const std::optional<QByteArray> head = headerChunks(device);
    // The minimum is the 8-byte signature, plus 12 bytes of framing, plus the 13-byte body: 33
    // bytes. The first kept chunk is always IHDR, so enough bytes means IHDR is present.
    if (!head || head->size() < signature.size() + 12 + ihdrLength)
        return std::nullopt;
    // This steps past the signature and IHDR's length and type to the body, which begins with
    // width, then height.
    const char* ihdr = head->constData() + signature.size() + 8;
    const quint32 width = bigEndian32(ihdr);
    const quint32 height = bigEndian32(ihdr + 4);
    // A width or height above 2^31 - 1 would not fit in int.
    if (width == 0 || height == 0 || width > maximumChunkLength || height > maximumChunkLength)
        return std::nullopt;
    return Header{int(width), int(height), ImageCoding::description(*head, maximumDescriptionLength),
                  ImageCoding::dotsPerInch(*head)};
}

std::optional<Header> readHeader(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readHeader(buffer);
}

std::optional<std::vector<QByteArrayView>> withDescriptionPieces(QByteArrayView png, QByteArrayView descriptionChunk)
{
    const qsizetype size = png.size();
    const char* bytes = png.constData();
    // 8 + 12 + 13 = 33, the offset where IHDR ends.
    constexpr qsizetype ihdrEnd = 8 + 12 + ihdrLength;
    if (size < ihdrEnd || !png.startsWith(signature))
        return std::nullopt;
    // The IHDR CRC is checked here, because these bytes are copied out unchanged rather than
    // filtered through headerChunks.
    if (bigEndian32(bytes + 8) != ihdrLength || QByteArrayView(bytes + 12, 4) != "IHDR" ||
        bigEndian32(bytes + 8 + 8 + ihdrLength) != chunkCRC("IHDR", QByteArrayView(bytes + 16, ihdrLength)))
        return std::nullopt;

    // The new chunk goes right after IHDR; every other chunk that is kept follows in file order.
    std::vector<QByteArrayView> pieces{png.first(ihdrEnd), descriptionChunk};
    // Kept chunks go in runs, so the pixel data stays in a few large pieces.
    qsizetype pos = ihdrEnd;
    qsizetype runStart = pos;
    // 12 bytes is the size of an empty chunk; running out of room before IEND is reached leads to
    // the refusal below.
    while (size - pos >= 12) {
        const quint32 length = bigEndian32(bytes + pos);
        const QByteArrayView type(bytes + pos + 4, 4);
        // The length is checked against the remaining bytes before it is used, so next never goes
        // past size.
        if (length > maximumChunkLength || qsizetype(length) > size - pos - 12 || !isChunkType(type))
            return std::nullopt;
        const qsizetype next = pos + 12 + qsizetype(length);
        if (isDescriptionChunk(type, QByteArrayView(bytes + pos + 8, length))) {
            // The current run is closed before a Description chunk and the next run starts after
            // it, which drops the chunk. Two such chunks in a row leave an empty view.
            pieces.push_back(png.sliced(runStart, pos - runStart));
            runStart = next;
        } else if (type == "IEND") {
            pieces.push_back(png.sliced(runStart, next - runStart));
            // The last run ends with, and includes, IEND.
            return pieces; // anything after IEND is no part of the picture
        }
        pos = next;
    }
    // Data that ends without an IEND chunk is refused.
    return std::nullopt;
}

QByteArray descriptionChunk(const QString& text) { return textChunk(descriptionKeyword, text); }

std::optional<QByteArray> withDescription(const QByteArray& png, const QString& text)
{
    const QByteArray chunk = descriptionChunk(text);
    const std::optional<std::vector<QByteArrayView>> pieces = withDescriptionPieces(png, chunk);
    if (!pieces)
        return std::nullopt;
    QByteArray out;
    // This is an upper bound: any Description chunks that are dropped make the result shorter.
    out.reserve(png.size() + chunk.size());
    for (const QByteArrayView piece : *pieces)
        out.append(piece);
    return out;
}

} // namespace vorlix::PngChunks
