#include "core/imaging/ImageCoding.h"
#include "core/imaging/WorkPool.h"

#include "core/imaging/FormatPromise.h"
#include "core/imaging/HeifDecoder.h"
#include "core/imaging/JpegEncoder.h"
#include "core/imaging/PngEncoder.h"
#include "core/imaging/PngWithoutText.h"
#include "core/model/EnumerationTable.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QtEndian>

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace vorlix::ImageCoding {

namespace {

// QImageReader's limit is process-wide; raised once, before the first decode.
void raiseAllocationLimit()
{
    static const bool raised = [] {
        QImageReader::setAllocationLimit(decodeAllocationLimitMiB);
        return true;
    }();
    (void)raised;
}

QSize fitted(QSize size, int maxPixelSize)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxPixelSize)
        return size;
    const double k = double(maxPixelSize) / longer;
    return {std::max(1, int(std::lround(size.width() * k))), std::max(1, int(std::lround(size.height() * k)))};
}

bool startsWith(const QByteArray& data, const char* magic, qsizetype length)
{
    return data.size() >= length && std::memcmp(data.constData(), magic, std::size_t(length)) == 0;
}

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
// Enough of the start of a file to hold the file-type box that names a HEIF picture.
constexpr qint64 heifHeaderBytes = 4096;

quint32 bigEndian32(const char* p) { return qFromBigEndian<quint32>(p); }
quint16 bigEndian16(const char* p) { return qFromBigEndian<quint16>(p); }

// Walks the PNG chunks before the pixels, calling visit(type, body, length) on each;
// stops when visit returns true, at IDAT or IEND, or at a chunk that overruns the data.
template <typename Visit>
void visitPngHeaderChunks(const QByteArray& data, Visit visit)
{
    if (!startsWith(data, pngSignature, 8))
        return;
    const char* bytes = data.constData();
    qsizetype pos = 8;
    while (data.size() - pos >= 12) {
        const quint32 length = bigEndian32(bytes + pos);
        const char* type = bytes + pos + 4;
        if (qsizetype(length) > data.size() - pos - 12)
            return;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return;
        if (visit(type, bytes + pos + 8, qsizetype(length)))
            return;
        pos += 12 + qsizetype(length);
    }
}

std::optional<double> jfifDotsPerInch(const QByteArray& data)
{
    if (!startsWith(data, "\xff\xd8", 2))
        return std::nullopt;
    const char* bytes = data.constData();
    qsizetype pos = 2;
    while (data.size() - pos >= 4) {
        if (uchar(bytes[pos]) != 0xff)
            return std::nullopt;
        const uchar marker = uchar(bytes[pos + 1]);
        if (marker == 0xff) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xda || marker == 0xd9) // start of scan, end of image
            return std::nullopt;
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) { // no length
            pos += 2;
            continue;
        }
        const qsizetype length = bigEndian16(bytes + pos + 2);
        if (length < 2 || length > data.size() - pos - 2)
            return std::nullopt;
        const char* body = bytes + pos + 4;
        if (marker == 0xe0 && length >= 16 && std::memcmp(body, "JFIF\0", 5) == 0) {
            const uchar unit = uchar(body[7]);
            const double x = bigEndian16(body + 8);
            if (unit == 1 && x > 0)
                return x;
            if (unit == 2 && x > 0)
                return double(std::lround(x * 2.54));
            return std::nullopt;
        }
        pos += 2 + length;
    }
    return std::nullopt;
}

// zlib data inflated, refused past `limit` bytes: inflating stops there.
std::optional<QByteArray> inflated(QByteArrayView compressed, qsizetype limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        if (out.size() > limit)
            status = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// Whether every PNG chunk up to IEND lies within what the device holds from its present
// position, which it is left at. libpng takes a chunk's length on trust and allocates it
// before reading, so a 100-byte file claiming a 512 MiB text chunk would cost that much
// memory before failing.
bool pngChunksWithinData(QIODevice& device)
{
    const qint64 start = device.pos();
    const qint64 size = device.size() - start;
    qint64 pos = 8;
    bool within = false;
    for (;;) {
        char head[8];
        if (size - pos < 12 || !device.seek(start + pos) || device.read(head, 8) != 8) {
            within = size == pos; // cut at a chunk boundary: libpng reports the missing end
            break;
        }
        const quint32 length = bigEndian32(head);
        if (qint64(length) > size - pos - 12)
            break;
        if (std::memcmp(head + 4, "IEND", 4) == 0) {
            within = true;
            break;
        }
        pos += 12 + qint64(length);
    }
    return device.seek(start) && within;
}

// The most pixels a picture of `dataSize` bytes may have: within maximumDecodedPixels and
// within what the data can describe.
qint64 pixelLimit(qint64 dataSize)
{
    return std::min(maximumDecodedPixels, std::max(alwaysDecodablePixels, dataSize * maximumPixelsPerByte));
}

// Why a picture of `size` in `dataSize` bytes may not be decoded: more pixels than
// pixelLimit allows, beyond maximumDecodedPixels or beyond what the data can describe.
// Nothing when it may be.
std::optional<Refusal> refusalOfSize(QSize size, qint64 dataSize)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= pixelLimit(dataSize))
        return std::nullopt;
    const Refusal::Reason reason =
        pixels > maximumDecodedPixels ? Refusal::Reason::tooManyPixels : Refusal::Reason::tooFewBytes;
    return Refusal{reason, size, dataSize};
}

Refusal unreadable(qint64 dataSize) { return {Refusal::Reason::unreadable, {}, dataSize}; }

bool isPng(QIODevice& device) { return startsWith(device.peek(8), pngSignature, 8); }

// A reader of the picture on a device; a PNG reaches the decoder without its text chunks.
class Reading {
public:
    explicit Reading(QIODevice& device)
    {
        if (isPng(device)) {
            m_png.emplace(device);
            m_reader.setDevice(&*m_png);
            m_reader.setFormat("png");
        } else {
            m_reader.setDevice(&device);
        }
    }
    QImageReader& reader() { return m_reader; }

private:
    std::optional<PngWithoutText> m_png; // outlives the reader
    QImageReader m_reader;
};

// The check every picture passes before any of its pixels is read, `admit`'s and the
// decoders' alike: the data must be sound enough for its decoder to allocate only what the
// data can fill, and the size its header gives must be known, within maximumDecodedPixels
// and within what the data can describe. Then `use` gets the reader, set up, and its result
// is returned; else the refusal.
template <class Use>
auto checked(QIODevice& device, Use use) -> std::variant<std::invoke_result_t<Use&, QImageReader&>, Refusal>
{
    raiseAllocationLimit();
    const qint64 dataSize = device.size() - device.pos();
    if (isPng(device) && !pngChunksWithinData(device))
        return unreadable(dataSize);
    Reading reading(device);
    QImageReader& reader = reading.reader();
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return unreadable(dataSize);
    if (std::optional<Refusal> refusal = refusalOfSize(size, dataSize))
        return *refusal;
    return use(reader);
}

// What `read` decodes of the picture on the device once it passed the check; a null image
// when it was refused.
template <class Read>
QImage readWith(QIODevice& device, bool upright, Read read)
{
    std::variant<QImage, Refusal> result = checked(device, [&](QImageReader& reader) {
        reader.setAutoTransform(upright);
        return read(reader);
    });
    QImage* image = std::get_if<QImage>(&result);
    return image ? std::move(*image) : QImage();
}

// What `use` makes of a device reading `data`; an empty result when it cannot be opened.
template <class Use>
auto onBuffer(const QByteArray& data, Use use) -> decltype(use(std::declval<QIODevice&>()))
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return use(buffer);
}

template <class Read>
QImage readWith(const QByteArray& data, bool upright, Read read)
{
    return onBuffer(data, [&](QIODevice& device) { return readWith(device, upright, read); });
}

// A buffer over encoded data that tells how much of it the decoder has read, and fails
// every read once told to stop.
class ProgressBuffer final : public QBuffer {
public:
    explicit ProgressBuffer(const DecodeProgress& progress) : m_progress(progress) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 read = QBuffer::readData(data, maxSize);
        if (m_stopped || (read > 0 && size() > 0 && !m_progress(double(pos()) / double(size())))) {
            m_stopped = true;
            return -1;
        }
        return read;
    }

private:
    const DecodeProgress& m_progress;
    bool m_stopped = false;
};

QImage drawable(QImage image, bool hasAlpha)
{
    if (image.isNull())
        return image;
    const QImage::Format wanted = hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != wanted)
        keepingQtsPoolFree([&] { image.convertTo(wanted); });
    return image;
}

// What a decoder gave, drawable. A decoder may hand out its file's bytes in a format of
// spare bits or premultiplied alpha as they stand, and Qt's conversions carry them over: the
// picture is made to keep its promise here, in one read of its pixels next to decoding them.
QImage decoded(QImage image)
{
    const bool hasAlpha = image.hasAlphaChannel();
    image = drawable(std::move(image), hasAlpha);
    FormatPromise::keep(image);
    return image;
}

std::optional<double> pngDotsPerInch(const QByteArray& data)
{
    std::optional<double> result;
    visitPngHeaderChunks(data, [&](const char* type, const char* body, qsizetype length) {
        if (std::memcmp(type, "pHYs", 4) != 0)
            return false;
        if (length == 9 && body[8] == 1) { // unit: metre
            const quint32 perMetre = bigEndian32(body);
            if (perMetre > 0)
                result = double(std::lround(perMetre * 0.0254));
        }
        return true;
    });
    return result;
}

// How the pixels of an image type are written, with the density asked for, and how its
// files are known and their density read back.
struct CodingRow {
    ImageType type;
    // The first bytes of every file of the type.
    std::string_view signature;
    // Writes opaque pixels where the type keeps no transparency (its ImageTypeRow);
    // `percent` is the quality of a lossy type.
    std::optional<QByteArray> (*write)(const QImage& image, double dotsPerInch, int percent,
                                       const QString& description);
    // The dots per inch the file's header records, reading no pixels; nothing when it
    // records none.
    std::optional<double> (*dotsPerInch)(const QByteArray& data);
};

// In the enumeration's order.
constexpr std::array codingRows = std::to_array<CodingRow>({
    {.type = ImageType::png,
     .signature = std::string_view(pngSignature, 8),
     .write = [](const QImage& image, double dotsPerInch, int,
                 const QString& description) { return encodePng(image, dotsPerInch, description); },
     .dotsPerInch = pngDotsPerInch},
    {.type = ImageType::jpeg,
     .signature = "\xff\xd8\xff",
     .write = [](const QImage& image, double dotsPerInch, int percent,
                 const QString&) { return encodeJpeg(image, dotsPerInch, percent); },
     .dotsPerInch = jfifDotsPerInch},
});
static_assert(everyEnumeratorHasItsRow<codingRows, &CodingRow::type>(),
              "one coding row per image type, in the enumeration's order");

// The first type whose row leaves out its writer or its density reader.
constexpr std::optional<ImageType> typeWithoutACoding()
{
    for (const CodingRow& row : codingRows)
        if (!row.write || !row.dotsPerInch)
            return row.type;
    return std::nullopt;
}
static_assert(noRowAtFault<typeWithoutACoding>(), "each coding row writes its type and reads its density");

} // namespace

QImage drawable(QImage image) { return decoded(std::move(image)); }

QString limitPassed(const Refusal& refusal)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const auto number = [&](qint64 n) { return italian.toString(n); };
    const auto size = [&](qint64 width, qint64 height) {
        return number(width) + QStringLiteral(" × ") + number(height);
    };
    const auto bytes = [&](qint64 n) { return italian.formattedDataSize(n, 0, QLocale::DataSizeTraditionalFormat); };
    const qint64 pixels = qint64(refusal.size.width()) * refusal.size.height();
    switch (refusal.reason) {
    case Refusal::Reason::unreadable:
        return {};
    case Refusal::Reason::tooManyPixels:
        return QStringLiteral("Ha %1 pixel, %2 in tutto; se ne aprono al massimo %3, per esempio %4.")
            .arg(size(refusal.size.width(), refusal.size.height()), number(pixels), number(maximumDecodedPixels),
                 size(8192, maximumDecodedPixels / 8192));
    case Refusal::Reason::tooFewBytes: {
        // Rounded up: a byte short is short.
        const qint64 needed = (pixels + maximumPixelsPerByte - 1) / maximumPixelsPerByte;
        return QStringLiteral("Ha %1 pixel in soli %2 di dati; oltre %3 pixel ne servono almeno %4, un byte "
                              "ogni %5 pixel.")
            .arg(size(refusal.size.width(), refusal.size.height()), bytes(refusal.dataSize),
                 size(alwaysDecodableSide, alwaysDecodableSide), bytes(needed), number(maximumPixelsPerByte));
    }
    }
    return {};
}

std::variant<AdmittedPicture, Refusal> admit(QByteArray data)
{
    // The helper program reads a HEIF picture's header, as it decodes its pixels.
    if (HeifDecoder::isHeif(data)) {
        const std::optional<QSize> size = HeifDecoder::size(data);
        if (!size)
            return unreadable(data.size());
        if (std::optional<Refusal> refusal = refusalOfSize(*size, data.size()))
            return *refusal;
        return AdmittedPicture(std::move(data), *size, QImageIOHandler::TransformationNone);
    }
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return unreadable(data.size());
    using Found = std::pair<QSize, QImageIOHandler::Transformations>;
    const std::variant<Found, Refusal> header = checked(buffer, [](QImageReader& reader) {
        return Found{reader.size(), reader.transformation()};
    });
    buffer.close();
    if (const Refusal* refusal = std::get_if<Refusal>(&header))
        return *refusal;
    const auto& [size, transformation] = std::get<Found>(header);
    return AdmittedPicture(std::move(data), size, transformation);
}

std::optional<Header> readHeader(const QByteArray& data)
{
    return onBuffer(data, [](QIODevice& device) -> std::optional<Header> {
        Reading reading(device);
        QImageReader& reader = reading.reader();
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        if (!reader.canRead() || !size.isValid())
            return std::nullopt;
        return Header{size, reader.imageFormat(), reader.transformation()};
    });
}

QImage asDecoded(QImage image, const QByteArray& data)
{
    // The header alone says whether a decode keeps an alpha channel.
    const std::optional<Header> header = readHeader(data);
    if (!header || header->format == QImage::Format_Invalid)
        return {};
    // A palette may carry transparency the header's format does not show.
    const QPixelFormat pixels = QImage::toPixelFormat(header->format);
    const bool hasAlpha = pixels.alphaUsage() == QPixelFormat::UsesAlpha ||
                          (pixels.colorModel() == QPixelFormat::Indexed && image.hasAlphaChannel());
    return drawable(std::move(image), hasAlpha);
}

double dotsPerInchAt(double pixelsPerPoint)
{
    return std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0 ? 72 * pixelsPerPoint : 72;
}

std::optional<QByteArray> encode(const QImage& image, ImageType type, double pixelsPerPoint, double quality,
                                 const QString& description)
{
    const double dotsPerInch = dotsPerInchAt(pixelsPerPoint);
    const int percent = int(std::lround((std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 0.9) * 100));
    // Flattened here, so that every writer of such a type gets opaque pixels; the JPEG
    // writer takes them as they are.
    const QImage flat = imageTypeRow(type).keepsAlpha ? image : flattenedOntoWhite(image);
    return codingRows[std::size_t(type)].write(flat, dotsPerInch, percent, description);
}

QImage decode(const QByteArray& data, bool upright)
{
    return keepingQtsPoolFree([&] {
        // A HEIF picture always shows turned as it says: that is its pixels' meaning.
        if (HeifDecoder::isHeif(data))
            return decoded(HeifDecoder::decode(data, pixelLimit(data.size())));
        return readWith(data, upright, [](QImageReader& reader) { return decoded(reader.read()); });
    });
}

QImage decode(const QByteArray& data, bool upright, const DecodeProgress& progress)
{
    if (!progress || HeifDecoder::isHeif(data))
        return decode(data, upright);
    ProgressBuffer buffer(progress);
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImage image = keepingQtsPoolFree(
        [&] { return readWith(buffer, upright, [](QImageReader& reader) { return decoded(reader.read()); }); });
    // A decoder may hand out what it read before a stop; a stopped decode gives nothing.
    return progress(1) ? image : QImage();
}

QImage thumbnail(QIODevice& device, int maxPixelSize, bool upright)
{
    if (maxPixelSize < 1)
        return {};
    // The helper program takes a HEIF picture whole.
    if (HeifDecoder::isHeif(device.peek(heifHeaderBytes)))
        return scaledToFit(decode(device.readAll()), maxPixelSize);
    return keepingQtsPoolFree([&] {
        return readWith(device, upright, [&](QImageReader& reader) {
            const QSize stored = reader.size();
            if (stored.isValid() && std::max(stored.width(), stored.height()) > maxPixelSize &&
                reader.supportsOption(QImageIOHandler::ScaledSize))
                reader.setScaledSize(fitted(stored, maxPixelSize));
            return decoded(scaledToFit(reader.read(), maxPixelSize));
        });
    });
}

QImage thumbnail(const QByteArray& data, int maxPixelSize, bool upright)
{
    return onBuffer(data, [&](QIODevice& device) { return thumbnail(device, maxPixelSize, upright); });
}

std::optional<QByteArray> encodedThumbnail(const QByteArray& data, int maxPixelSize)
{
    const QImage image = thumbnail(data, maxPixelSize, true);
    if (image.isNull())
        return std::nullopt;
    return encode(image, ImageType::png, 1, 0.9);
}

QSize fittedSize(QSize size, int maxPixelSize) { return fitted(size, maxPixelSize); }

QImage scaledToFit(const QImage& image, int maxPixelSize)
{
    if (maxPixelSize < 1 || image.isNull())
        return {};
    const QSize size = fitted(image.size(), maxPixelSize);
    if (size == image.size())
        return image;
    return keepingQtsPoolFree([&] { return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); });
}

bool hasFastThumbnails(const QByteArray& data) { return startsWith(data, "\xff\xd8\xff", 3); }

std::optional<double> dotsPerInch(const QByteArray& data)
{
    for (const CodingRow& row : codingRows)
        if (data.startsWith(QByteArrayView(row.signature.data(), qsizetype(row.signature.size()))))
            return row.dotsPerInch(data);
    return std::nullopt;
}

std::optional<QString> description(const QByteArray& data, qsizetype maximumBytes)
{
    std::optional<QString> result;
    visitPngHeaderChunks(data, [&](const char* type, const char* body, qsizetype length) {
        const QByteArrayView chunk(body, length);
        const qsizetype keyEnd = chunk.indexOf('\0');
        if (keyEnd < 0 || chunk.first(keyEnd) != "Description")
            return false;
        const QByteArrayView rest = chunk.sliced(keyEnd + 1);
        if (std::memcmp(type, "tEXt", 4) == 0) {
            if (rest.size() <= maximumBytes)
                result = QString::fromLatin1(rest);
        } else if (std::memcmp(type, "zTXt", 4) == 0) {
            if (!rest.isEmpty() && rest[0] == 0)
                if (const auto text = inflated(rest.sliced(1), maximumBytes))
                    result = QString::fromLatin1(*text);
        } else if (std::memcmp(type, "iTXt", 4) == 0 && rest.size() >= 2) {
            // compression flag, method, language tag\0, translated keyword\0, text
            const bool compressed = rest[0] != 0;
            QByteArrayView tail = rest.sliced(2);
            for (int field = 0; field < 2; ++field) {
                const qsizetype end = tail.indexOf('\0');
                if (end < 0)
                    return false;
                tail = tail.sliced(end + 1);
            }
            if (!compressed) {
                if (tail.size() <= maximumBytes)
                    result = QString::fromUtf8(tail);
            } else if (const auto text = inflated(tail, maximumBytes)) {
                result = QString::fromUtf8(*text);
            }
        }
        return result.has_value();
    });
    return result;
}

} // namespace vorlix::ImageCoding
