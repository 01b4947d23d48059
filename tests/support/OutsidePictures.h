#pragma once
// Pictures as they come from outside the program: admitted, for the tests that build
// documents of them, and the ones the limits on what it reads refuse, made in a few
// milliseconds whatever the size they claim. Programs that include this link the imaging
// library (and so zlib).

#include "core/imaging/ImageCoding.h"

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <variant>
#include <vector>

namespace vorlix::test {

// The data admitted, as a picture from outside would be; throws when it is refused, which
// fails the test.
inline ImageCoding::AdmittedPicture admitted(const QByteArray& data)
{
    return std::get<ImageCoding::AdmittedPicture>(ImageCoding::admit(data));
}

namespace outside {

inline void appendBigEndian(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

inline QByteArray pngChunk(const char* type, const QByteArray& body)
{
    QByteArray out;
    appendBigEndian(out, quint32(body.size()));
    const QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    appendBigEndian(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    return out;
}

// The signature and the header of an 8-bit RGB PNG of width × height.
inline QByteArray pngHead(quint32 width, quint32 height)
{
    QByteArray ihdr;
    appendBigEndian(ihdr, width);
    appendBigEndian(ihdr, height);
    ihdr.append(QByteArray("\x08\x02\x00\x00\x00", 5)); // 8 bits, RGB, deflate, no filter, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
}

} // namespace outside

// A whole black RGB PNG of width × height, as a drawing program saves a blank picture of
// that size: 20000 × 20000 takes 1.6 MB. Each row's data is deflated once, flushed so that
// it stands alone, and repeated.
inline QByteArray blankPng(quint32 width, quint32 height)
{
    const QByteArray row(qsizetype(width) * 3 + 1, '\0'); // filter byte, then the pixels
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); // raw deflate
    QByteArray rowBlocks(qsizetype(deflateBound(&stream, uLong(row.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
    stream.avail_in = uInt(row.size());
    stream.next_out = reinterpret_cast<Bytef*>(rowBlocks.data());
    stream.avail_out = uInt(rowBlocks.size());
    deflate(&stream, Z_FULL_FLUSH);
    rowBlocks.resize(rowBlocks.size() - qsizetype(stream.avail_out));
    char last[16];
    stream.next_out = reinterpret_cast<Bytef*>(last);
    stream.avail_out = sizeof last;
    deflate(&stream, Z_FINISH); // the final, empty block
    const QByteArray finalBlock(last, qsizetype(sizeof last - stream.avail_out));
    deflateEnd(&stream);

    QByteArray zlibData("\x78\xda", 2);
    zlibData.reserve(2 + rowBlocks.size() * qsizetype(height) + finalBlock.size() + 4);
    for (quint32 y = 0; y < height; ++y)
        zlibData += rowBlocks;
    zlibData += finalBlock;
    // Adler-32 of zero bytes: its low half stays 1, its high half counts them.
    const quint64 bytes = quint64(row.size()) * height;
    outside::appendBigEndian(zlibData, quint32((bytes % 65521) << 16 | 1));
    return outside::pngHead(width, height) + outside::pngChunk("IDAT", zlibData) + outside::pngChunk("IEND", {});
}

// A 68-byte PNG whose header claims width × height RGB pixels, with the data of a few.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    return outside::pngHead(width, height) + outside::pngChunk("IDAT", QByteArray::fromHex("789c636000000001000100")) +
           outside::pngChunk("IEND", {});
}

// A file the limits refuse, by its name and bytes, and what a person is told of its size
// and the limit it passes.
struct RefusedFile {
    QString name;
    QByteArray data;
    QString limit;
};

// The two pictures every road must refuse: a blank 20000 × 20000 picture (4 × 10^8 pixels,
// beyond 2^28), and a header claiming 60000 × 60000 in 68 bytes.
inline std::vector<RefusedFile> refusedPictures()
{
    return {{QStringLiteral("vuota-20000.png"), blankPng(20'000, 20'000),
             QStringLiteral("Ha 20.000 × 20.000 pixel, 400.000.000 in tutto; se ne aprono al massimo 268.435.456, "
                            "per esempio 8.192 × 32.768.")},
            {QStringLiteral("finta-60000.png"), pngClaiming(60'000, 60'000),
             QStringLiteral("Ha 60.000 × 60.000 pixel, 3.600.000.000 in tutto; se ne aprono al massimo "
                            "268.435.456, per esempio 8.192 × 32.768.")}};
}

// A picture within 2^28 pixels but larger than a screen, whose data is far too small for
// its size: a header claiming 5000 × 5000 in 68 bytes.
inline RefusedFile sparsePicture()
{
    return {QStringLiteral("finta-5000.png"), pngClaiming(5000, 5000),
            QStringLiteral("Ha 5.000 × 5.000 pixel in soli 68 byte di dati; oltre 4.096 × 4.096 pixel ne servono "
                           "almeno 24 kB, un byte ogni 1.024 pixel.")};
}

} // namespace vorlix::test
