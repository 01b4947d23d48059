#pragma once
// The one place where image data is encoded (PNG or JPEG, with dots per inch and
// JPEG quality), decoded and reduced to thumbnails, and where a picture from outside the
// program is admitted. Stateless: every function may be called from any thread.
//
// Encoded data is a QByteArray holding a whole file. Decoded images are QImages in
// RGB32 (opaque) or ARGB32_Premultiplied, fully decoded, so drawing never decodes, and keep
// their format's promise whatever the decoder handed out (FormatPromise.h). The decoders
// never see a PNG's text chunks.
// Failures give std::nullopt or a null QImage; nothing throws.

#include "core/model/ExportOptions.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace vorlix {

namespace ImageCoding {

// Decoders refuse images whose pixels would need more than this many MiB; high
// enough for tall scrolled shots (3,000 × 30,000 RGBA is 344 MiB).
inline constexpr int decodeAllocationLimitMiB = 2048;
// Pictures with more pixels are refused from their header, before any pixel memory is
// taken: the decoded image (4 bytes a pixel) and the copy made while converting it to
// a drawable format must fit within the allocation limit together. 2^28 pixels, e.g.
// 8,192 × 32,768: a scrolled shot of an 8K screen at its full height.
inline constexpr qint64 maximumDecodedPixels = (qint64(decodeAllocationLimitMiB) << 20) / 8;
// What a screen can hold, 4,096 × 4,096 pixels (more than a 5K screen), is decoded
// whatever the size of its data: a blank screen packs into a few KB. A larger picture
// must bring data to match, at most maximumPixelsPerByte pixels for each byte. Deflate
// gives at most 1,032 bytes for one, so a picture of 8 bits a pixel or more (every
// capture, every photo) never has more pixels than that for each byte of its file;
// only pictures of 1, 2 or 4 bits a pixel go beyond, and a crafted one would otherwise
// claim 16,384 × 16,384 pixels (a GiB decoded) in 33 KB. Some decoders (GIF) would also
// fill the whole claimed canvas before finding the data short.
inline constexpr int alwaysDecodableSide = 4096;
inline constexpr qint64 alwaysDecodablePixels = qint64(alwaysDecodableSide) * alwaysDecodableSide;
inline constexpr qint64 maximumPixelsPerByte = 1024;

// Why `admit` refused a picture, with what its header and its data measured.
struct Refusal {
    enum class Reason {
        unreadable,    // no decoder takes the data, its header gives no size, or (PNG) a chunk
                       // claims more bytes than the data holds
        tooManyPixels, // above maximumDecodedPixels
        tooFewBytes,   // above alwaysDecodablePixels, and more than maximumPixelsPerByte for
                       // each byte of the data
    };
    Reason reason = Reason::unreadable;
    QSize size;          // as its header gives it; empty when unreadable
    qint64 dataSize = 0; // the data's bytes

    bool operator==(const Refusal&) const = default;
};

// What a person is told of a picture refused as beyond the limits, in Italian: its size and
// the limit it passes, one or two sentences that follow the one saying it is too large
// ("Ha 20.000 × 20.000 pixel; …"). Empty for an unreadable one, which its road tells in
// its own words.
QString limitPassed(const Refusal& refusal);

// Encoded picture data that passed `admit`, the check every picture from outside the
// program (a file, clipboard or drop data, a project's image, a history shot) passes once,
// where it comes in. Only `admit` makes one, so whatever takes an AdmittedPicture (a
// document's new panel) holds a picture within the limits, its size known from its header.
// Its pixels are not decoded: data damaged past its header is admitted, and decodes to
// nothing.
class AdmittedPicture {
public:
    const QByteArray& data() const { return m_data; }
    // The size as stored; a HEIF picture's as it shows, turned as its file says.
    QSize size() const { return m_size; }
    // What makes the picture upright (its EXIF orientation), not applied; none for HEIF.
    QImageIOHandler::Transformations transformation() const { return m_transformation; }

    bool operator==(const AdmittedPicture&) const = default;

private:
    AdmittedPicture(QByteArray data, QSize size, QImageIOHandler::Transformations transformation)
        : m_data(std::move(data)), m_size(size), m_transformation(transformation)
    {
    }
    friend std::variant<AdmittedPicture, Refusal> admit(QByteArray data);

    QByteArray m_data;
    QSize m_size;
    QImageIOHandler::Transformations m_transformation;
};

// The picture of the data, admitted when its header passes the check `decode` makes before
// reading any pixel: a size known, within maximumDecodedPixels and within what the data can
// describe, and (PNG) no chunk claiming more bytes than the data holds. Reads no pixels; a
// HEIF picture's header is read by the helper program that decodes it.
std::variant<AdmittedPicture, Refusal> admit(QByteArray data);

// Encodes one image as `type`, with the writer of its coding row (ImageCoding.cpp, one
// row per type: its writer, its files' first bytes and its density reader). Both axes
// record 72 × pixelsPerPoint dots per inch
// (PNG stores whole dots per metre, so 144 reads back as 143.99...). `quality` (0...1)
// is used by a type whose row has a quality (JPEG). A type whose row keeps no alpha gets
// the image flattened onto opaque white first. JPEG colour is not subsampled (4:4:4) so
// coloured text stays sharp. A non-empty description is written as the PNG "Description"
// text (JPEG ignores it). Nothing for a null image or one the format cannot hold (JPEG
// above 65,500 pixels).
// The dots per inch `encode` records for `pixelsPerPoint`: 72 × it, or 72 when it is not a
// positive number.
double dotsPerInchAt(double pixelsPerPoint);
std::optional<QByteArray> encode(const QImage& image, ImageType type, double pixelsPerPoint, double quality,
                                 const QString& description = {});

// Decodes the first image of the data, as stored: the EXIF orientation is not applied
// (a panel carries it), unless `upright` asks for it. A HEIC or HEIF picture (the primary
// image) always comes turned and mirrored as its file says. Null when `admit` would refuse
// the data, or its pixels cannot be read.
QImage decode(const QByteArray& data, bool upright = false);
// How far a decode has come (0...1 of the data read), told as it reads; returning false
// stops it, and the decode gives a null image.
using DecodeProgress = std::function<bool(double done)>;
// `decode`, telling its progress. A HEIF picture, decoded whole by the helper program,
// tells nothing until it ends.
QImage decode(const QByteArray& data, bool upright, const DecodeProgress& progress);

// A downscaled copy of the data's first image whose longer side is maxPixelSize (never
// enlarged). JPEG and PNG are reduced while decoding (never holding the whole picture);
// other formats are decoded whole. `upright` turns the picture by its EXIF orientation.
// Null when maxPixelSize is below 1 or `decode` would refuse the data.
QImage thumbnail(const QByteArray& data, int maxPixelSize, bool upright);
// The same of the picture `device` (a file) holds from its present position, read as the
// decoder asks for it, so a large file is never held whole; a HEIF picture is read whole
// for the helper program that decodes it.
QImage thumbnail(QIODevice& device, int maxPixelSize, bool upright);

// The upright thumbnail of encoded data, encoded as PNG at 72 dots per inch.
std::optional<QByteArray> encodedThumbnail(const QByteArray& data, int maxPixelSize);

// What a decoder reads from the data's header, no pixels: the size as stored, the stored
// pixel format and the EXIF transformation (not applied). Nothing when no decoder takes
// the data or its header gives no size. PNG text is not read (see PngWithoutText).
struct Header {
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
};
std::optional<Header> readHeader(const QByteArray& data);

// A picture that comes into the program as an image rather than as data (another program's
// image object), in the format `decode` gives and keeping that format's promise
// (FormatPromise.h), as decoded pictures do.
QImage drawable(QImage image);

// The image, in the format `decode(data)` gives, when `data` was encoded from it
// without loss: RGB32 when the data holds no alpha channel, else ARGB32_Premultiplied.
// Null when the data's header is unreadable.
QImage asDecoded(QImage image, const QByteArray& data);

// The size `size` takes reduced so its longer side is maxPixelSize; itself when it is no
// larger. Each side at least 1.
QSize fittedSize(QSize size, int maxPixelSize);
// The image reduced (area-averaged) so its longer side is maxPixelSize; the image
// itself when it is no larger. Null when maxPixelSize is below 1.
QImage scaledToFit(const QImage& image, int maxPixelSize);

// Whether the data's format can be decoded straight at a reduced size (JPEG), so a
// thumbnail costs far less than a full decode.
bool hasFastThumbnails(const QByteArray& data);

// The dots per inch recorded in the header of data of one of the export types, as the
// coding row of the type its first bytes name reads it (ImageCoding.cpp: PNG's pHYs in dots
// per metre, rounded to whole dots per inch; JPEG's JFIF density), reading no pixels.
// Nothing when the data records none or is of no export type.
std::optional<double> dotsPerInch(const QByteArray& data);

// The PNG "Description" text of encoded data (a tEXt, zTXt or iTXt chunk before the
// pixels), reading no pixels. Nothing when there is none, or when it is longer than
// `maximumBytes` as stored (inflated, for a compressed chunk).
std::optional<QString> description(const QByteArray& data, qsizetype maximumBytes = qsizetype(16) << 20);

} // namespace ImageCoding

} // namespace vorlix
