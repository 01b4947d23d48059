#pragma once
// PNG writing tuned for screenshots: libpng's choice of row filter, row by row, then
// fast compressors instead of zlib at level 6, which spends most of its time for a few per
// cent of size: zlib's run-length deflate for flat interface pictures, ISA-L's deflate for
// photographs. Large pictures are compressed in bands of rows on several
// threads and joined into one zlib stream, so a full 5K screen encodes in a fraction of
// the time one thread takes.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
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

// Where a PNG made band by band goes, in order. `restart` forgets everything written so
// far: the encoder starts the file again when a row with alpha comes after it began one
// without. Either returns false to stop the encoding (no room, or the file is no longer
// wanted).
class PngSink {
public:
    virtual bool write(const char* data, qsizetype size) = 0;
    virtual bool restart() = 0;

protected:
    ~PngSink() = default;
};

// The file kept in memory as it is written.
class PngBytes final : public PngSink {
public:
    bool write(const char* data, qsizetype size) override
    {
        bytes.append(data, size);
        return true;
    }
    bool restart() override
    {
        bytes.clear();
        return true;
    }

    QByteArray bytes;
};

// Rows `first` ... `end` - 1 of a picture, made when they are asked for, in
// ARGB32_Premultiplied and sRGB; nothing when they cannot be made. Asked for from the top
// down, each row at most twice (a group's first row is also the row above the next
// group), and from the top again after a restart; on the calling thread.
using PngRows = std::function<std::optional<QImage>(int first, int end)>;

// Rendered rows a band encoding holds at most at a time (one group of bands), besides the
// compressors' buffers and the group's compressed bytes.
inline constexpr qsizetype pngRowGroupBytes = qsizetype(16) << 20;

// The file `encodePng` writes of the picture of `size` whose rows `rows` makes, byte for
// byte, written to `sink` as it is made, for pictures too large to hold twice: the rows are
// asked for group by group and each group's bands compressed on several threads, as
// encodePng compresses them. Whether the picture has alpha is judged on its first group;
// when a later row has some, the file is started again with alpha. False when rows cannot
// be made, a band cannot be compressed or the sink stops it: what was written is then no
// PNG.
bool encodePngInBands(QSize size, const PngRows& rows, double dotsPerInch, const QString& description, PngSink& sink,
                      const PngEncoderSettings& settings = PngEncoderSettings::fast());

} // namespace vorlix
