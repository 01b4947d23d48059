#pragma once
// Pictures as large as the limits allow (a 16384 × 16384 picture, a 5120 × 40000 scrolled
// page), written as PNG files row by row without ever holding the picture: a page's look,
// bands of background with blocks of text-like marks, each pixel a function of its place,
// so a test can tell any pixel of what the program made of it. They pack into a few
// megabytes, within the bytes per pixel the limits ask.

#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace vorlix::test {

// The colour of the picture's pixel (x, y), as 0xRRGGBB.
inline std::uint32_t largePicturePixel(int x, int y)
{
    const int band = y / 240;
    const std::uint32_t background = band % 2 ? 0xf4f6fa : 0xffffff;
    // Lines of marks 14 pixels high every 24 rows, in words of 5 to 12 marks.
    const int line = y % 24;
    const int column = x % 1200;
    if (line >= 5 && line < 19 && column >= 40 && column < 1100) {
        const std::uint32_t word = std::uint32_t(x / 48) * 2654435761u ^ std::uint32_t(y / 24) * 40503u;
        if ((word >> 7) % 5 != 0 && (x % 48) < 36) {
            const std::uint32_t mark = (std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u) >> 11;
            if (mark % 3 != 0)
                return band % 3 == 0 ? 0x1f2937 : 0x2563eb;
        }
    }
    return background;
}

// How many pixels of `image`, in one of the 32-bit formats, differ in colour from the
// picture's.
inline qint64 pixelsOtherThanTheLargePicture(const QImage& image)
{
    qint64 differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            differing += (row[x] & RGB_MASK) != largePicturePixel(x, y);
    }
    return differing;
}

// Writes the picture of `size` at `path`; false when it cannot be written.
inline bool writeLargePicture(const QString& path, QSize size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto chunk = [&](const char* type, const QByteArray& body) {
        std::array<char, 4> length{};
        qToBigEndian<quint32>(quint32(body.size()), length.data());
        QByteArray typed = QByteArray(type, 4) + body;
        std::array<char, 4> crc{};
        qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
                              crc.data());
        return file.write(length.data(), 4) == 4 && file.write(typed) == typed.size() && file.write(crc.data(), 4) == 4;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    if (file.write("\x89PNG\r\n\x1a\n", 8) != 8 || !chunk("IHDR", header))
        return false;

    z_stream stream{};
    if (deflateInit(&stream, 1) != Z_OK)
        return false;
    std::vector<unsigned char> row(std::size_t(size.width()) * 3 + 1);
    std::vector<unsigned char> out(1 << 20);
    bool written = true;
    const auto flush = [&](int mode) {
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, mode);
            const qsizetype produced = qsizetype(out.size() - stream.avail_out);
            if (produced > 0)
                written = written && chunk("IDAT", QByteArray(reinterpret_cast<const char*>(out.data()), produced));
        } while (stream.avail_out == 0);
    };
    for (int y = 0; y < size.height() && written; ++y) {
        row[0] = 0; // no filter
        for (int x = 0; x < size.width(); ++x) {
            const std::uint32_t rgb = largePicturePixel(x, y);
            unsigned char* p = &row[std::size_t(x) * 3 + 1];
            p[0] = static_cast<unsigned char>(rgb >> 16);
            p[1] = static_cast<unsigned char>(rgb >> 8);
            p[2] = static_cast<unsigned char>(rgb);
        }
        stream.next_in = row.data();
        stream.avail_in = uInt(row.size());
        flush(Z_NO_FLUSH);
    }
    flush(Z_FINISH);
    deflateEnd(&stream);
    return written && chunk("IEND", {});
}

} // namespace vorlix::test
