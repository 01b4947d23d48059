/*
 * Runs the helper program once per call, writing the encoded picture to its standard input and
 * reading its answer from standard output. `header` checks the answer's 13-byte prefix: the magic,
 * a little-endian width and height, and an alpha byte. `size` asks with --size and no pixel limit,
 * so only that prefix comes back. `decode` asks for the rows and accepts them only when the
 * answer's length matches the header exactly. Premultiplied rows are copied one by one through
 * FormatPromise.
 */
#include "core/imaging/HeifDecoder.h"

#include "core/imaging/FormatPromise.h"
#include "core/imaging/HelperFile.h"

#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <limits>
#include <optional>

namespace vorlix::HeifDecoder {

namespace {

// "VHD1", width and height as 32-bit little-endian, then one alpha byte.
constexpr qsizetype headerSize = 13;

struct Header {
    // Same order as the helper's alpha byte (0, 1, 2), so `header` casts that byte directly.
    enum class Alpha { none, straight, premultiplied };
    QSize size;
    Alpha alpha = Alpha::none;
};

QString helperProgram()
{
#ifdef VORLIX_HEIF_DECODE_NAME
    // Looked up once per process, on first use; every later call gets the same path, empty when
    // the helper was not found.
    static const QString found = [] {
        const QString path =
            findHelperFile(QStringLiteral(VORLIX_HEIF_DECODE_NAME), QStringLiteral(VORLIX_HEIF_DECODE_BUILT));
        if (path.isEmpty())
            qWarning("The HEIF decoder was not found: HEIC and HEIF pictures cannot be opened");
        return path;
    }();
    return found;
#else
    return {};
#endif
}

// The helper's answer for the data, or nothing when it refused the data, failed or took
// longer than `timeout` (then it is stopped).
std::optional<QByteArray> askHelper(const QByteArray& data, qint64 maximumPixels, bool sizeOnly,
                                    std::chrono::milliseconds timeout)
{
    const QString program = helperProgram();
    if (program.isEmpty())
        return std::nullopt;
    QStringList arguments;
    if (sizeOnly)
        arguments << QStringLiteral("--size");
    arguments << QString::number(maximumPixels);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Discarded so nothing the decoder prints can mix into the answer read from standard output.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return std::nullopt;
    process.write(data);
    // The helper reads its input until end-of-file before answering; without closing, it would
    // wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        // Waits again after the kill so the process is reaped before `process` is destroyed.
        process.waitForFinished();
        qWarning("The HEIF decoder took too long and was stopped");
        return std::nullopt;
    }
    // Exit code 1 (unreadable) and 2 (too many pixels) both end here as nothing.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<Header> header(const QByteArray& answer)
{
    if (answer.size() < headerSize || !answer.startsWith("VHD1"))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(answer.constData());
    const quint32 width = qFromLittleEndian<quint32>(bytes + 4);
    const quint32 height = qFromLittleEndian<quint32>(bytes + 8);
    // QSize holds int, so larger sides cannot be represented.
    if (width == 0 || height == 0 || width > quint32(INT_MAX) || height > quint32(INT_MAX))
        return std::nullopt;
    if (bytes[12] > 2)
        return std::nullopt;
    return Header{QSize(int(width), int(height)), Header::Alpha(bytes[12])};
}

} // namespace

bool isHeif(const QByteArray& data)
{
    static constexpr std::array<const char*, 10> brands{"heic", "heix", "heim", "heis", "hevc",
                                                        "hevx", "hevm", "hevs", "mif1", "msf1"};
    if (data.size() < 16 || std::memcmp(data.constData() + 4, "ftyp", 4) != 0)
        return false;
    // Compatible brands are read only inside the box, cut to the data. Example: a 24-byte box has
    // its major brand at 8, minor version at 12, and compatible brands at 16 and 20.
    const qsizetype boxSize = std::min<qsizetype>(qFromBigEndian<quint32>(data.constData()), data.size());
    const auto isStillImage = [&](qsizetype at) {
        return std::any_of(brands.begin(), brands.end(),
                           [&](const char* brand) { return std::memcmp(data.constData() + at, brand, 4) == 0; });
    };
    // The major brand, then the compatible ones after the minor version.
    if (isStillImage(8))
        return true;
    for (qsizetype at = 16; at + 4 <= boxSize; at += 4)
        if (isStillImage(at))
            return true;
    return false;
}

std::optional<QSize> size(const QByteArray& data)
{
    // With the largest limit the helper never answers 2, so `admit`'s own size checks decide the
    // refusal.
    const std::optional<QByteArray> answer = askHelper(data, std::numeric_limits<qint64>::max(), true, decodeTimeout);
    if (!answer)
        return std::nullopt;
    const std::optional<Header> read = header(*answer);
    return read ? std::optional(read->size) : std::nullopt;
}

QImage decode(const QByteArray& data, qint64 maximumPixels, std::chrono::milliseconds timeout)
{
    const std::optional<QByteArray> answer = askHelper(data, maximumPixels, false, timeout);
    if (!answer)
        return {};
    const std::optional<Header> read = header(*answer);
    if (!read)
        return {};
    const qint64 pixels = qint64(read->size.width()) * read->size.height();
    const int bytesPerPixel = read->alpha == Header::Alpha::none ? 3 : 4;
    // Example: 4 × 3 with alpha needs exactly 13 + 12 × 4 = 61 bytes; a shorter or longer answer
    // gives a null image.
    if (pixels > maximumPixels || answer->size() != headerSize + pixels * bytesPerPixel)
        return {};
    const auto* rows = reinterpret_cast<const uchar*>(answer->constData() + headerSize);
    const qsizetype rowBytes = qsizetype(read->size.width()) * bytesPerPixel;
    // A copy: the answer's bytes go when this returns.
    switch (read->alpha) {
    case Header::Alpha::none:
        return QImage(rows, read->size.width(), read->size.height(), rowBytes, QImage::Format_RGB888).copy();
    case Header::Alpha::straight:
        return QImage(rows, read->size.width(), read->size.height(), rowBytes, QImage::Format_RGBA8888).copy();
    case Header::Alpha::premultiplied:
        break;
    }
    // Lossy coding may leave colour above its alpha: lowered to it as the rows are copied.
    QImage image(read->size, QImage::Format_RGBA8888_Premultiplied);
    // Allocating a large image can fail and give a null image.
    if (image.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y)
        FormatPromise::copyPremultiplied(image.scanLine(y), rows + y * rowBytes, std::size_t(image.width()));
    return image;
}

} // namespace vorlix::HeifDecoder
