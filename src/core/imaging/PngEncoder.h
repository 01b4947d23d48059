#pragma once
// PNG writing tuned for screenshots: libpng's choice of row filter, row by row, then
// fast compressors instead of zlib at level 6, which spends most of its time for a few per
// cent of size: zlib's run-length deflate for flat interface pictures, ISA-L's deflate for
// photographs. Large pictures are compressed in bands of rows on several
// threads and joined into one zlib stream, so a full 5K screen encodes in a fraction of
// the time one thread takes.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace vorlix {

struct PngEncoderSettings {
    int filter;         // PNG_FILTER_* mask: one bit = a fixed filter, several = the best of them per row
    int level;          // ISA-L's compression level for bands that are not flat, 0...3
    int maxThreads = 0; // threads compressing bands, the calling one included; 0: the work pool's size

    static PngEncoderSettings fast(); // what encode() uses
};

// Bytes of filtered rows (one filter byte and the pixels) each band holds at least: a
// picture of less than twice this is compressed by the calling thread alone.
inline constexpr qsizetype pngMinimumBandBytes = qsizetype(1) << 19;

// Opaque images are written as 8-bit RGB, others as 8-bit straight RGBA. pHYs records
// dotsPerInch in whole dots per metre; a non-empty description becomes a "Description"
// tEXt chunk (iTXt when it is not printable Latin-1). A colour space other than sRGB
// is embedded as its ICC profile. Callable from any thread, a pool thread included: the
// caller compresses bands itself and is helped by threads of the work pool, never
// waiting for a band no thread has started.
std::optional<QByteArray> encodePng(const QImage& image, double dotsPerInch, const QString& description,
                                    const PngEncoderSettings& settings = PngEncoderSettings::fast());

} // namespace vorlix
