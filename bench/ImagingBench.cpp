// Image coding on a 5K screenshot-like picture and a 5K photograph: our PNG writer against
// Qt's default PNG writer on the same image, our writer on full screens (5K and 1080p)
// against the single-threaded libpng writer it replaced, PNG writer settings side by side,
// JPEG encoding and PNG decoding, with the read each decode makes for the picture's format's
// promise, and a 5K screen's pixels as an X server packs them at depth 24, 16 and 30 read
// into a picture. Output sizes are reported as the "bytes" counter.

#include "core/imaging/FormatPromise.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/PackedPixels.h"
#include "core/imaging/PngEncoder.h"

#include "ScreenshotFixture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <bit>
#include <vector>

#include <png.h>
#include <zlib.h>

using namespace vorlix;

namespace ImagingBench {
namespace {

const QImage& fixture()
{
    static const QImage image = bench::screenshotFixture();
    return image;
}

const QImage& photo()
{
    static const QImage image = bench::photoFixture();
    return image;
}

// Clears the top eighth of the rows to alpha 0 and leaves the rest opaque. DestinationIn keeps the
// destination only as far as the source's alpha, and the fill colour's alpha is zero. For a
// picture 2880 rows high, rows 0 to 359 become fully transparent.
const QImage& translucentFixture()
{
    static const QImage image = [] {
        // The conversion gives the copy an alpha channel for the clear to act on; the static
        // fixture itself is left untouched.
        QImage i = fixture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&i);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRect(0, 0, i.width(), i.height() / 8), QColor(0, 0, 0, 0));
        return i;
    }();
    return image;
}

// Qt's PNG plugin with no quality or compression set. The QBuffer appends everything the writer
// produces to `out`, which is returned whole.
QByteArray qtDefaultPng(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return out;
}

// The writer used before bands: libpng writing every row on one thread with the fast
// settings. For RGB32 pictures only.
QByteArray singleThreadedLibpng(const QImage& image)
{
    QByteArray out;
    // Both structs use libpng's default error handlers, and this function installs no setjmp.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Each block of compressed output is appended to the QByteArray passed as the io pointer. The
    // flush callback is null because nothing is buffered outside `out`.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(length));
        },
        nullptr);
    // The header declares 8-bit RGB with no alpha, three bytes per pixel. The four-byte RGB32 rows
    // handed over below must therefore be reordered and stripped by the transforms set after
    // png_write_info.
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The fast settings: only the Up row filter, zlib level 1 and the Z_RLE strategy, with a
    // compression buffer of 1 << 18 = 262144 bytes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_buffer_size(png, 1 << 18);
    png_write_info(png, info);
    // On a little-endian machine an RGB32 pixel lies in memory as B, G, R, X. png_set_bgr swaps
    // the colour order, and the filler with PNG_FILLER_AFTER tells libpng to drop that trailing
    // fourth byte from each pixel.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    // Rows are passed straight from the image's scan lines, one call per row, with no intermediate
    // copy.
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

const QImage& fullHdFixture()
{
    static const QImage image = bench::screenshotFixture(1920, 1080);
    return image;
}

enum class Writer { ours, oursOnOneThread, singleThreadedLibpng, qtDefault };

// A full-screen capture written as PNG by each writer; compare under `taskset -c 0,1`.
void BM_PngEncodeScreen(benchmark::State& state, Writer writer, const QImage& (*picture)())
{
    const QImage& image = picture();
    // A copy of the fast settings with maxThreads set to 1. Only the oursOnOneThread case uses it;
    // the plain `ours` case goes through ImageCoding::encode.
    PngEncoderSettings oneThread = PngEncoderSettings::fast();
    oneThread.maxThreads = 1;
    // `out` lives outside the loop so that the size of the last iteration's output is still there
    // for the counter.
    QByteArray out;
    for (auto _ : state) {
        switch (writer) {
        case Writer::ours:
            out = ImageCoding::encode(image, ImageType::png, 2, 0.9).value();
            break;
        case Writer::oursOnOneThread:
            out = encodePng(image, 144, {}, oneThread).value();
            break;
        case Writer::singleThreadedLibpng:
            out = singleThreadedLibpng(image);
            break;
        case Writer::qtDefault:
            out = qtDefaultPng(image);
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = double(out.size());
}
// BENCHMARK_CAPTURE joins the second argument to the function name, so each row of the report
// reads as, for example, BM_PngEncodeScreen/5K_photo_qt_default.
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_ours, Writer::ours, fixture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_photo_ours, Writer::ours, photo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_photo_ours_one_thread, Writer::oursOnOneThread, photo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_photo_single_threaded_libpng, Writer::singleThreadedLibpng, photo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_photo_qt_default, Writer::qtDefault, photo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_ours_one_thread, Writer::oursOnOneThread, fixture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_single_threaded_libpng, Writer::singleThreadedLibpng, fixture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_qt_default, Writer::qtDefault, fixture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 1080p_ours, Writer::ours, fullHdFixture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 1080p_ours_one_thread, Writer::oursOnOneThread, fullHdFixture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 1080p_single_threaded_libpng, Writer::singleThreadedLibpng, fullHdFixture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 1080p_qt_default, Writer::qtDefault, fullHdFixture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The translucent picture is run only through our writer here. Qt's writer on the same picture is
// the separate benchmark below.
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_translucent_ours, Writer::ours, translucentFixture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeScreen, 5K_translucent_ours_one_thread, Writer::oursOnOneThread, translucentFixture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PngEncodeTranslucentQtDefault(benchmark::State& state)
{
    QByteArray out;
    for (auto _ : state)
        benchmark::DoNotOptimize(out = qtDefaultPng(translucentFixture()));
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_PngEncodeTranslucentQtDefault)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both writers on the same picture in each iteration: the speed-up and size ratio of
// ours over Qt's default PNG writer.
void BM_PngEncodeSideBySide(benchmark::State& state, const QImage& (*picture)())
{
    // Times are summed in nanoseconds over all iterations, so `speedup` is total Qt time over
    // total time of ours. For example, 900 ms against 300 ms gives 3, and values above 1 mean ours
    // is faster. The byte counts come from the last iteration only.
    double ours = 0;
    double qt = 0;
    qsizetype ourBytes = 0;
    qsizetype qtBytes = 0;
    for (auto _ : state) {
        // One timer is restarted between the two writers so that each measures only its own
        // encode.
        QElapsedTimer timer;
        timer.start();
        ourBytes = ImageCoding::encode(picture(), ImageType::png, 2, 0.9)->size();
        ours += double(timer.nsecsElapsed());
        timer.restart();
        qtBytes = qtDefaultPng(picture()).size();
        qt += double(timer.nsecsElapsed());
    }
    state.counters["speedup"] = qt / ours;
    // A sizeRatio below 1 means our PNG is smaller than Qt's.
    state.counters["sizeRatio"] = double(ourBytes) / double(qtBytes);
}
BENCHMARK_CAPTURE(BM_PngEncodeSideBySide, screenshot, fixture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PngEncodeSideBySide, photo, photo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: row filter mask, ISA-L level, threads (0: the pool's), and the picture
// (0: the screenshot, 1: the photograph).
void BM_PngEncodeSettings(benchmark::State& state)
{
    // The three ranges fill the settings positionally in the struct's declaration order: filter
    // mask, level, then threads.
    const PngEncoderSettings settings{int(state.range(0)), int(state.range(1)), int(state.range(2))};
    const QImage& image = state.range(3) == 0 ? fixture() : photo();
    QByteArray out;
    for (auto _ : state)
        benchmark::DoNotOptimize(out = encodePng(image, 144, {}, settings).value());
    state.counters["bytes"] = double(out.size());
}
// This yields 6 settings × 2 pictures = 12 rows, all with threads fixed at 1. Row filter and level
// vary, but the pool's own thread count is never used.
void pngSettingsRows(benchmark::internal::Benchmark* b)
{
    const std::pair<int, int> settings[] = {{PNG_FILTER_UP, 2},   {PNG_FILTER_PAETH, 2}, {PNG_ALL_FILTERS, 0},
                                            {PNG_ALL_FILTERS, 1}, {PNG_ALL_FILTERS, 2},  {PNG_ALL_FILTERS, 3}};
    for (int picture = 0; picture < 2; ++picture)
        for (const auto& [filter, level] : settings)
            b->Args({filter, level, 1, picture});
}
BENCHMARK(BM_PngEncodeSettings)
    ->ArgNames({"filter", "level", "threads", "photo"})
    ->Apply(pngSettingsRows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_JpegEncodeQuality90(benchmark::State& state)
{
    QByteArray out;
    for (auto _ : state)
        benchmark::DoNotOptimize(out = ImageCoding::encode(fixture(), ImageType::jpeg, 2, 0.9).value());
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_JpegEncodeQuality90)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngDecode(benchmark::State& state)
{
    // The PNG is made once and kept across runs, so only the decode is timed.
    static const QByteArray png = ImageCoding::encode(fixture(), ImageType::png, 2, 0.9).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCoding::decode(png));
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// What every decode adds to BM_PngDecode: the read of the pixels for their format's promise.
void BM_FormatPromiseReadOfADecodedPicture(benchmark::State& state)
{
    // This is a local copy of the fixture, and the same copy goes through FormatPromise::keep on
    // every iteration.
    QImage picture = fixture();
    for (auto _ : state) {
        FormatPromise::keep(picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_FormatPromiseReadOfADecodedPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The screenshot fixture's pixels packed as `layout` holds them, one row after another.
std::vector<uchar> packedFixture(const PackedLayout& layout)
{
    const QImage& picture = fixture();
    // The row stride comes from packedRowBytes and is used both to size the buffer and to index
    // each row. It may exceed width × bytes per pixel.
    const std::size_t rowBytes = packedRowBytes(layout, picture.width());
    const int bytes = layout.bitsPerPixel / 8;
    std::vector<uchar> packed(rowBytes * std::size_t(picture.height()));
    // An 8-bit level is widened to 16 bits by × 257 (255 → 65535), its top popcount(mask) bits are
    // kept, and the result is shifted to the mask's lowest set bit. For red at depth 16, mask
    // 0xf800 has 5 bits and 11 trailing zeros: 255 → 65535 >> 11 = 31, shifted << 11 = 0xf800. For
    // the 10-bit mask 0x3ff00000: 65535 >> 6 = 1023, shifted << 20.
    const auto inChannel = [](int level, std::uint32_t mask) {
        const int bits = std::popcount(mask);
        return std::uint32_t(level * 257) >> (16 - bits) << std::countr_zero(mask);
    };
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t pixel = inChannel(qRed(row[x]), layout.red) | inChannel(qGreen(row[x]), layout.green) |
                                        inChannel(qBlue(row[x]), layout.blue);
            // Each pixel's bytes are stored lowest first, as a little-endian packing.
            for (int b = 0; b < bytes; ++b)
                packed[std::size_t(y) * rowBytes + std::size_t(x * bytes + b)] = uchar(pixel >> (8 * b));
        }
    }
    return packed;
}

// Arguments: the screen's depth, 24, 16 or 30.
void BM_PackedPixelsOfA5KScreen(benchmark::State& state)
{
    // Depth 16 and depth 30 get explicit masks. Depth 30 keeps the default bitsPerPixel. Depth 24,
    // and any other argument, takes PackedLayout's defaults unchanged.
    const auto layout = [&] {
        switch (state.range(0)) {
        case 16:
            return PackedLayout{.bitsPerPixel = 16, .red = 0xf800, .green = 0x7e0, .blue = 0x1f};
        case 30:
            return PackedLayout{.red = 0x3ff00000, .green = 0xffc00, .blue = 0x3ff};
        default:
            return PackedLayout{};
        }
    }();
    const std::vector<uchar> packed = packedFixture(layout);
    // The destination picture is allocated in the format the reader reports, so readRow writes
    // straight into its scan lines.
    const PackedPixelReader reader = PackedPixelReader::of(layout).value();
    QImage picture(fixture().size(), reader.format());
    const std::size_t rowBytes = packedRowBytes(layout, picture.width());
    // Each iteration converts every row of the packed buffer, stepping the source by the same
    // stride packedFixture wrote with.
    for (auto _ : state) {
        for (int y = 0; y < picture.height(); ++y)
            reader.readRow(picture.scanLine(y), packed.data() + std::size_t(y) * rowBytes,
                           std::size_t(picture.width()));
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_PackedPixelsOfA5KScreen)->Arg(24)->Arg(16)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegPreview1024(benchmark::State& state)
{
    // The JPEG is encoded once and kept, so only the thumbnail made from its bytes at 1024 is
    // timed.
    static const QByteArray jpeg = ImageCoding::encode(fixture(), ImageType::jpeg, 2, 0.9).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCoding::thumbnail(jpeg, 1024, false));
}
BENCHMARK(BM_JpegPreview1024)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace ImagingBench
