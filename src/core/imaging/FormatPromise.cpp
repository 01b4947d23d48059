#include "core/imaging/FormatPromise.h"

#include "core/render/VectorClones.h"

#include <QPixelFormat>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vorlix::FormatPromise {

namespace {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 and ARGB32 hold their alpha in the fourth byte");

enum class Promise {
    none,          // no spare bits, or alpha that is not premultiplied
    opaque,        // spare bits, all ones
    premultiplied, // no colour above alpha
};

// Four channels of one size, alpha or spare last: bytes (RGB32, ARGB32_Premultiplied,
// RGBX8888, RGBA8888_Premultiplied) or 16-bit words (RGBX64, RGBA64_Premultiplied).
enum class Channels { bytes, words };

struct Kind {
    Promise promise = Promise::none;
    Channels channels = Channels::bytes;
    bool read = true; // false for a format with a promise whose pixels this file does not read
};

Kind kindOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_RGBX8888:
        return {.promise = Promise::opaque, .channels = Channels::bytes, .read = true};
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888_Premultiplied:
        return {.promise = Promise::premultiplied, .channels = Channels::bytes, .read = true};
    case QImage::Format_RGBX64:
        return {.promise = Promise::opaque, .channels = Channels::words, .read = true};
    case QImage::Format_RGBA64_Premultiplied:
        return {.promise = Promise::premultiplied, .channels = Channels::words, .read = true};
    default:
        break;
    }
    const QPixelFormat pixels = QImage::toPixelFormat(format);
    if (pixels.alphaSize() > 0 && pixels.alphaUsage() == QPixelFormat::IgnoresAlpha)
        return {.promise = Promise::opaque, .channels = Channels::bytes, .read = false};
    if (pixels.alphaUsage() == QPixelFormat::UsesAlpha && pixels.premultiplied() == QPixelFormat::Premultiplied)
        return {.promise = Promise::premultiplied, .channels = Channels::bytes, .read = false};
    return {};
}

std::uint32_t load(const uchar* at)
{
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void store(uchar* at, std::uint32_t word) { std::memcpy(at, &word, sizeof word); }

// The pixel's colour lowered to its alpha, alpha the fourth byte.
std::uint32_t lowered(std::uint32_t pixel)
{
    const std::uint32_t a = pixel >> 24;
    const std::uint32_t c0 = std::min(pixel & 0xff, a);
    const std::uint32_t c1 = std::min((pixel >> 8) & 0xff, a);
    const std::uint32_t c2 = std::min((pixel >> 16) & 0xff, a);
    return a << 24 | c2 << 16 | c1 << 8 | c0;
}

bool breaks(Promise promise, std::uint32_t pixel)
{
    return promise == Promise::opaque ? (pixel >> 24) != 0xff : lowered(pixel) != pixel;
}

// Whether a row keeps the promise, read without stopping early so that the loops vectorise;
// the pixel that breaks it is looked for only in a row that does.
VORLIX_VECTOR_CLONES bool rowKeeps(Promise promise, const uchar* row, int width)
{
    if (promise == Promise::opaque) {
        std::uint32_t all = 0xffffffffu;
        for (int x = 0; x < width; ++x)
            all &= load(row + std::size_t(x) * 4);
        return (all >> 24) == 0xff;
    }
    std::uint32_t changed = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = load(row + std::size_t(x) * 4);
        changed |= lowered(pixel) ^ pixel;
    }
    return changed == 0;
}

// The same for four 16-bit channels, alpha last.
bool wordPixelBreaks(Promise promise, const std::uint16_t* pixel)
{
    if (promise == Promise::opaque)
        return pixel[3] != 0xffff;
    return pixel[0] > pixel[3] || pixel[1] > pixel[3] || pixel[2] > pixel[3];
}

void keepWordPixel(Promise promise, std::uint16_t* pixel)
{
    if (promise == Promise::opaque) {
        pixel[3] = 0xffff;
        return;
    }
    for (int c = 0; c < 3; ++c)
        pixel[c] = std::min(pixel[c], pixel[3]);
}

std::optional<int> firstBreachInRow(const Kind& kind, const uchar* row, int width)
{
    if (kind.channels == Channels::bytes) {
        if (rowKeeps(kind.promise, row, width))
            return std::nullopt;
        for (int x = 0; x < width; ++x)
            if (breaks(kind.promise, load(row + std::size_t(x) * 4)))
                return x;
        return std::nullopt;
    }
    const auto* words = reinterpret_cast<const std::uint16_t*>(row);
    for (int x = 0; x < width; ++x)
        if (wordPixelBreaks(kind.promise, words + std::size_t(x) * 4))
            return x;
    return std::nullopt;
}

void keepRow(const Kind& kind, uchar* row, int width)
{
    if (kind.channels == Channels::bytes) {
        if (kind.promise == Promise::opaque)
            copyOpaque(row, row, std::size_t(width));
        else
            copyPremultiplied(row, row, std::size_t(width));
        return;
    }
    auto* words = reinterpret_cast<std::uint16_t*>(row);
    for (int x = 0; x < width; ++x)
        keepWordPixel(kind.promise, words + std::size_t(x) * 4);
}

} // namespace

std::optional<QPoint> firstBreach(const QImage& image)
{
    const Kind kind = kindOf(image.format());
    if (image.isNull() || kind.promise == Promise::none)
        return std::nullopt;
    if (!kind.read)
        return QPoint(0, 0);
    for (int y = 0; y < image.height(); ++y)
        if (const std::optional<int> x = firstBreachInRow(kind, image.constScanLine(y), image.width()))
            return QPoint(*x, y);
    return std::nullopt;
}

void keep(QImage& image)
{
    Kind kind = kindOf(image.format());
    if (image.isNull() || kind.promise == Promise::none)
        return;
    if (!kind.read) {
        // Into a format read here; what the conversion carries over is set right below.
        image.convertTo(kind.promise == Promise::opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        kind = kindOf(image.format());
    }
    const std::optional<QPoint> first = firstBreach(image);
    if (!first)
        return;
    for (int y = first->y(); y < image.height(); ++y)
        if (firstBreachInRow(kind, image.constScanLine(y), image.width()))
            keepRow(kind, image.scanLine(y), image.width());
}

// Every row of a grab passes here: with AVX2 the copies are as fast as memcpy, where SSE2
// alone copies a quarter slower and lowers colour four times slower.
VORLIX_VECTOR_CLONES void copyOpaque(uchar* to, const uchar* from, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i)
        store(to + i * 4, load(from + i * 4) | 0xff000000u);
}

VORLIX_VECTOR_CLONES void copyPremultiplied(uchar* to, const uchar* from, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i)
        store(to + i * 4, lowered(load(from + i * 4)));
}

} // namespace vorlix::FormatPromise
