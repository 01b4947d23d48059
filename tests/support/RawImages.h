#pragma once
// Image data whose decoder hands out the pixel bytes as they stand, in the format the data
// names (support/rawimage/RawImagePlugin.cpp): to give the program pictures that break their
// format's promise the way some of Qt's decoders pass on what a file holds. A program that
// includes this is built with vorlix_use_raw_image_decoder (tests/CMakeLists.txt).

#include <QCoreApplication>
#include <QImage>
#include <QtEndian>

namespace vorlix::test {

// Lets Qt's image readers find the decoder; call before reading such data.
inline void useRawImageDecoder() { QCoreApplication::addLibraryPath(QStringLiteral(VORLIX_TEST_PLUGIN_DIR)); }

// The data of `image`: its format and its bytes as they stand, rows without padding.
inline QByteArray rawImageData(const QImage& image)
{
    QByteArray data("VRAW");
    for (const int number : {image.width(), image.height(), int(image.format())}) {
        char bytes[4];
        qToLittleEndian<quint32>(quint32(number), bytes);
        data.append(bytes, 4);
    }
    const qsizetype rowBytes = qsizetype(image.width()) * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        data.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    return data;
}

} // namespace vorlix::test
