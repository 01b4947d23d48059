#pragma once
// HEIC files made for the tests by libheif's own encoder. Programs that include this
// link libheif (see vorlix_link_heif_encoder in tests/CMakeLists.txt).

#include <QByteArray>
#include <QImage>

#include <libheif/heif.h>

#include <cstring>

namespace vorlix::test {

namespace heif {

// HEIC data of `rows` (RGB or, with `premultiplied`, RGBA bytes whose colour is premultiplied
// by alpha, as libheif stores them), encoded at high quality, its display turned as
// `orientation` says (the EXIF numbering). Empty when the encoder fails.
inline QByteArray encoded(const QImage& rows, bool premultiplied, heif_orientation orientation)
{
    const heif_chroma chroma = premultiplied ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    const std::size_t rowBytes = std::size_t(rows.width()) * (premultiplied ? 4 : 3);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    QByteArray data;
    const auto ok = [](heif_error error) { return error.code == heif_error_Ok; };
    if (ok(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder)) &&
        ok(heif_encoder_set_lossy_quality(encoder, 95)) &&
        ok(heif_image_create(rows.width(), rows.height(), heif_colorspace_RGB, chroma, &image)) &&
        ok(heif_image_add_plane(image, heif_channel_interleaved, rows.width(), rows.height(), 8))) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rows.height(); ++y)
            std::memcpy(plane + qsizetype(y) * stride, rows.constScanLine(y), rowBytes);
        heif_image_set_premultiplied_alpha(image, premultiplied);
        options->image_orientation = orientation;
        heif_writer writer{};
        writer.writer_api_version = 1;
        writer.write = [](heif_context*, const void* bytes, size_t size, void* target) {
            static_cast<QByteArray*>(target)->append(static_cast<const char*>(bytes), qsizetype(size));
            return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
        };
        if (ok(heif_context_encode_image(context, image, encoder, options, nullptr)))
            heif_context_write(context, &writer, &data);
    }
    heif_encoding_options_free(options);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return data;
}

} // namespace heif

// HEIC data of the opaque picture, encoded at high quality, its display turned as
// `orientation` says (the EXIF numbering). Empty when the encoder fails.
inline QByteArray encodedHeic(const QImage& picture, heif_orientation orientation = heif_orientation_normal)
{
    return heif::encoded(picture.convertToFormat(QImage::Format_RGB888), false, orientation);
}

// HEIC data of a picture with alpha, stored premultiplied as it stands: the bytes of
// `picture` (RGBA8888_Premultiplied), even where its colour lies above its alpha.
inline QByteArray encodedPremultipliedHeic(const QImage& picture)
{
    return heif::encoded(picture, true, heif_orientation_normal);
}

// HEIC data of a small picture whose header claims width × height: every "ispe" box (the
// sizes of the coded image and of the picture shown) says so, and the helper program reads
// that as the picture's size. Empty when the encoder fails.
inline QByteArray heicClaiming(quint32 width, quint32 height)
{
    QByteArray data = encodedHeic(QImage(8, 8, QImage::Format_RGB32));
    // The type, the version and flags, then the width and the height, big-endian.
    for (qsizetype box = data.indexOf("ispe"); box >= 0 && box + 16 <= data.size(); box = data.indexOf("ispe", box + 4))
        for (int i = 0; i < 4; ++i) {
            data[box + 8 + i] = char(width >> (24 - 8 * i));
            data[box + 12 + i] = char(height >> (24 - 8 * i));
        }
    return data;
}

} // namespace vorlix::test
