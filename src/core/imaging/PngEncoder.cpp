#include "core/imaging/PngEncoder.h"
#include "core/imaging/AwayFromProcessor.h"
#include "core/imaging/LargePageImage.h"
#include "core/imaging/WorkPool.h"

#include <QColorSpace>
#include <QScopeGuard>
#include <QtEndian>

#include <isa-l/igzip_lib.h>
#include <png.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace vorlix {

// ISA-L's level 2: a photograph's file is 3 % larger than libdeflate's fastest level
// makes it, in less than half the time, which is most of a full-screen capture's (level 3
// takes twice as long for no smaller file); interface pictures, whose bands are mostly
// flat, go to zlib's run-length deflate at any level.
PngEncoderSettings PngEncoderSettings::fast() { return {PNG_ALL_FILTERS, 2}; }

namespace {

// Bands per thread: bands of a screenshot differ a lot in how long they take (flat
// wallpaper against text), so a few more bands than threads keep all threads busy.
constexpr int bandsPerThread = 2;

// A band's filtered rows are held whole while it is compressed, in memory each worker
// reuses from band to band: bands are made no larger than this, so that a capture touches
// little new memory. (A band starts without the history of the one before: a few tenths
// of a per cent in size.)
constexpr qsizetype maximumBandBytes = qsizetype(1) << 20;

// The largest IDAT chunk written; decoders read chunk by chunk.
constexpr qsizetype idatChunkBytes = qsizetype(1) << 20;

// ---- Running bands on several threads ----

// Work items taken in turn by the calling thread (worker 0) and by pool threads that join
// it (workers 1 and up). Shared ownership: a pool thread that starts only after every item
// was taken finds nothing left to do, even after the caller has returned.
struct BandQueue {
    std::function<void(int item, int worker)> work;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable allFinished;
    int finished = 0;

    void drain(int worker)
    {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            work(i, worker);
            const std::lock_guard lock(mutex);
            if (++finished == count)
                allFinished.notify_all();
        }
    }
};

// Calls work(0...count-1, worker) on up to `threads` threads: the calling one and threads
// of the work pool, each with its own worker number below `threads`. The caller never
// waits for an item no thread has taken, so this is safe on a pool thread while the pool
// is full: helpers queued behind other work just find nothing left when they start.
// (Taking only idle threads would often find none: the helpers of the previous call still
// count as busy while they wind down.) `work` must not throw.
void forEachBand(int count, int threads, std::function<void(int item, int worker)> work)
{
    if (count <= 1 || threads <= 1) {
        for (int i = 0; i < count; ++i)
            work(i, 0);
        return;
    }
    auto queue = std::make_shared<BandQueue>();
    queue->work = std::move(work);
    queue->count = count;
    QThreadPool& pool = workPool();
    const int callersProcessor = sched_getcpu();
    for (int helper = 1; helper < std::min(threads, count); ++helper)
        pool.start([queue, helper, callersProcessor] {
            const AwayFromProcessor away(callersProcessor);
            queue->drain(helper);
        });
    queue->drain(0);
    std::unique_lock lock(queue->mutex);
    queue->allFinished.wait(lock, [&] { return queue->finished == queue->count; });
}

struct Band {
    int firstRow;
    int endRow;
};

std::vector<Band> bandsOf(int height, qsizetype bytesPerRow, int threads)
{
    const qsizetype total = qsizetype(height) * bytesPerRow;
    const qsizetype bySize = std::max<qsizetype>(1, total / pngMinimumBandBytes);
    const qsizetype byThreads = threads > 1 ? qsizetype(threads) * bandsPerThread : 1;
    const qsizetype byMemory = (total + maximumBandBytes - 1) / maximumBandBytes;
    const int count =
        int(std::clamp<qsizetype>(std::max(std::min(bySize, byThreads), byMemory), 1, std::max(height, 1)));
    std::vector<Band> bands;
    bands.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        bands.push_back({int(qint64(height) * i / count), int(qint64(height) * (i + 1) / count)});
    return bands;
}

// ---- Rows as PNG pixels ----

enum class Packing {
    rgbFromWords,               // RGB32, ARGB32 (all opaque): 32-bit QRgb words
    rgbFromRgbxBytes,           // RGBX8888, RGBA8888 (all opaque): R, G, B, X bytes
    rgbBytes,                   // RGB888
    rgbaFromWords,              // ARGB32
    rgbaFromPremultipliedWords, // ARGB32_Premultiplied
    rgbaBytes,                  // RGBA8888
    rgbaFromPremultipliedBytes, // RGBA8888_Premultiplied
};

// The picture whose rows are packed into PNG pixels. An opaque premultiplied pixel
// equals its straight form, so opaque pictures only drop the fourth byte.
struct PixelSource {
    QImage image;
    Packing packing = Packing::rgbFromWords;

    bool hasAlpha() const { return packing >= Packing::rgbaFromWords; }
    int bytesPerPixel() const { return hasAlpha() ? 4 : 3; }
    std::size_t rowBytes() const { return std::size_t(image.width()) * std::size_t(bytesPerPixel()); }
};

QRgb wordAt(const uchar* pixels, int x)
{
    QRgb word;
    std::memcpy(&word, pixels + 4 * std::size_t(x), 4);
    return word;
}

// Red | green << 8 | blue << 16 of a QRgb word.
std::uint32_t rgbBytesOf(QRgb p) { return qbswap(p) >> 8; }

// Four QRgb words at a time as twelve R, G, B bytes, written as three little-endian
// words instead of byte by byte.
void packRgbFromWords(const uchar* in, int width, uchar* out)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 12) {
        const std::uint32_t p0 = rgbBytesOf(wordAt(in, x));
        const std::uint32_t p1 = rgbBytesOf(wordAt(in, x + 1));
        const std::uint32_t p2 = rgbBytesOf(wordAt(in, x + 2));
        const std::uint32_t p3 = rgbBytesOf(wordAt(in, x + 3));
        const std::uint32_t words[3] = {qToLittleEndian(p0 | p1 << 24), qToLittleEndian(p1 >> 8 | p2 << 16),
                                        qToLittleEndian(p2 >> 16 | p3 << 8)};
        std::memcpy(out, words, 12);
    }
    for (; x < width; ++x, out += 3) {
        const QRgb p = wordAt(in, x);
        out[0] = uchar(qRed(p));
        out[1] = uchar(qGreen(p));
        out[2] = uchar(qBlue(p));
    }
}

void packRgbFromRgbxBytes(const uchar* in, int width, uchar* out)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 16, out += 12) {
        std::uint32_t p[4];
        std::memcpy(p, in, 16);
        for (std::uint32_t& word : p)
            word = qFromLittleEndian(word) & 0xffffff;
        const std::uint32_t words[3] = {qToLittleEndian(p[0] | p[1] << 24), qToLittleEndian(p[1] >> 8 | p[2] << 16),
                                        qToLittleEndian(p[2] >> 16 | p[3] << 8)};
        std::memcpy(out, words, 12);
    }
    for (; x < width; ++x, in += 4, out += 3)
        std::memcpy(out, in, 3);
}

// A QRgb word as the word whose bytes in memory are R, G, B, A.
std::uint32_t rgbaBytesOf(QRgb p) { return qToBigEndian(p << 8 | p >> 24); }

void packRgbaFromWords(const uchar* in, int width, bool premultiplied, uchar* out)
{
    for (int x = 0; x < width; ++x, out += 4) {
        const QRgb p = wordAt(in, x);
        const std::uint32_t rgba = rgbaBytesOf(premultiplied ? qUnpremultiply(p) : p);
        std::memcpy(out, &rgba, 4);
    }
}

void packRow(const PixelSource& source, int y, uchar* out)
{
    const uchar* in = source.image.constScanLine(y);
    const int width = source.image.width();
    switch (source.packing) {
    case Packing::rgbFromWords:
        packRgbFromWords(in, width, out);
        return;
    case Packing::rgbFromRgbxBytes:
        packRgbFromRgbxBytes(in, width, out);
        return;
    case Packing::rgbBytes:
        std::memcpy(out, in, std::size_t(width) * 3);
        return;
    case Packing::rgbaFromWords:
    case Packing::rgbaFromPremultipliedWords:
        packRgbaFromWords(in, width, source.packing == Packing::rgbaFromPremultipliedWords, out);
        return;
    case Packing::rgbaBytes:
        std::memcpy(out, in, std::size_t(width) * 4);
        return;
    case Packing::rgbaFromPremultipliedBytes:
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            const QRgb p = qUnpremultiply(qRgba(in[0], in[1], in[2], in[3]));
            out[0] = uchar(qRed(p));
            out[1] = uchar(qGreen(p));
            out[2] = uchar(qBlue(p));
            out[3] = uchar(qAlpha(p));
        }
        return;
    }
}

bool isFourBytesPerPixel(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied ||
           f == QImage::Format_RGBX8888 || f == QImage::Format_RGBA8888 || f == QImage::Format_RGBA8888_Premultiplied;
}

bool isWordFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

bool rowsOpaque(const QImage& image, int firstRow, int endRow, const std::atomic<bool>& translucentFound)
{
    // Byte index of alpha in a pixel: ARGB32 formats are 32-bit words, RGBA8888 ones bytes.
    const bool words = isWordFormat(image.format());
    const int a = words && Q_BYTE_ORDER == Q_BIG_ENDIAN ? 0 : 3;
    const qsizetype width = image.width();
    for (int y = firstRow; y < endRow && !translucentFound.load(std::memory_order_relaxed); ++y) {
        const uchar* row = image.constScanLine(y);
        uchar all = 0xff;
        for (qsizetype x = 0; x < width; ++x)
            all &= row[4 * x + a];
        if (all != 0xff)
            return false;
    }
    return true;
}

bool allOpaque(const QImage& image, int threads)
{
    const std::vector<Band> bands = bandsOf(image.height(), image.bytesPerLine(), threads);
    std::atomic<bool> translucentFound{false};
    forEachBand(int(bands.size()), threads, [&](int i, int) {
        if (!rowsOpaque(image, bands[std::size_t(i)].firstRow, bands[std::size_t(i)].endRow, translucentFound))
            translucentFound = true;
    });
    return !translucentFound;
}

// The formats read in place; any other is converted first.
PixelSource pixelSource(const QImage& input, int threads)
{
    QImage image = input;
    if (image.format() == QImage::Format_RGB888)
        return {image, Packing::rgbBytes};
    if (!isFourBytesPerPixel(image.format()))
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QImage::Format f = image.format();
    const bool opaque = !image.hasAlphaChannel() || allOpaque(image, threads);
    if (opaque)
        return {image, isWordFormat(f) ? Packing::rgbFromWords : Packing::rgbFromRgbxBytes};
    switch (f) {
    case QImage::Format_ARGB32:
        return {image, Packing::rgbaFromWords};
    case QImage::Format_ARGB32_Premultiplied:
        return {image, Packing::rgbaFromPremultipliedWords};
    case QImage::Format_RGBA8888:
        return {image, Packing::rgbaBytes};
    default:
        return {image, Packing::rgbaFromPremultipliedBytes};
    }
}

// ---- Row filters ----

// Without branches, so that whole rows are filtered in vector registers.
std::uint8_t paeth(int left, int up, int upLeft)
{
    const int pa = std::abs(up - upLeft);
    const int pb = std::abs(left - upLeft);
    const int pc = std::abs(left + up - 2 * upLeft);
    const int upOrUpLeft = pb <= pc ? up : upLeft;
    return std::uint8_t(pa <= pb && pa <= pc ? left : upOrUpLeft);
}

// Byte i of a row filtered with `type` against `prior` (the row above, zeros above the
// first row), for i >= bpp.
template <int type>
uchar filteredByte(const uchar* row, const uchar* prior, std::size_t i, std::size_t bpp)
{
    if constexpr (type == PNG_FILTER_VALUE_NONE)
        return row[i];
    else if constexpr (type == PNG_FILTER_VALUE_SUB)
        return uchar(row[i] - row[i - bpp]);
    else if constexpr (type == PNG_FILTER_VALUE_UP)
        return uchar(row[i] - prior[i]);
    else if constexpr (type == PNG_FILTER_VALUE_AVG)
        return uchar(row[i] - ((row[i - bpp] + prior[i]) >> 1));
    else
        return uchar(row[i] - paeth(row[i - bpp], prior[i], prior[i - bpp]));
}

// The first bpp bytes, which have no left neighbour: Sub leaves them, Avg and Paeth
// predict from the byte above alone.
template <int type>
uchar filteredFirstByte(const uchar* row, const uchar* prior, std::size_t i)
{
    if constexpr (type == PNG_FILTER_VALUE_NONE || type == PNG_FILTER_VALUE_SUB)
        return row[i];
    else if constexpr (type == PNG_FILTER_VALUE_AVG)
        return uchar(row[i] - (prior[i] >> 1));
    else
        return uchar(row[i] - prior[i]);
}

// A filtered byte as libpng weighs it when it picks a filter: its distance from zero
// taken as a signed byte.
uchar magnitude(uchar v) { return std::min(v, uchar(-v)); }

#if defined(__SSE2__)

// Paeth's predictions for 16 bytes at once, from their left, up and upper-left neighbours.
__m128i paeth16(__m128i left, __m128i up, __m128i upLeft)
{
    const __m128i zero = _mm_setzero_si128();
    const auto half = [&](__m128i a, __m128i b, __m128i c) {
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i abc = _mm_add_epi16(bc, ac);
        const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
        const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
        const __m128i pc = _mm_max_epi16(abc, _mm_sub_epi16(zero, abc));
        // b where pb <= pc, else c; then a where pa <= pb and pa <= pc.
        const __m128i useC = _mm_cmpgt_epi16(pb, pc);
        const __m128i upOrUpLeft = _mm_or_si128(_mm_andnot_si128(useC, b), _mm_and_si128(useC, c));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        return _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, upOrUpLeft));
    };
    const __m128i low =
        half(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(up, zero), _mm_unpacklo_epi8(upLeft, zero));
    const __m128i high =
        half(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(up, zero), _mm_unpackhi_epi8(upLeft, zero));
    return _mm_packus_epi16(low, high);
}

__m128i load16(const uchar* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Bytes i...i+15 (i >= bpp) filtered with Paeth.
__m128i paethFiltered16(const uchar* row, const uchar* prior, std::size_t i, std::size_t bpp)
{
    return _mm_sub_epi8(load16(row + i), paeth16(load16(row + i - bpp), load16(prior + i), load16(prior + i - bpp)));
}

#endif

// The magnitudes of bytes start...end-1 (start >= bpp) of a row filtered with `type`,
// summed; Paeth's 16 at a time where the processor allows.
template <int type>
std::uint64_t filteredMagnitudes(const uchar* row, const uchar* prior, std::size_t start, std::size_t end,
                                 std::size_t bpp)
{
    std::size_t i = start;
    std::uint64_t sum = 0;
#if defined(__SSE2__)
    if constexpr (type == PNG_FILTER_VALUE_PAETH) {
        __m128i sums = _mm_setzero_si128();
        for (; i + 16 <= end; i += 16) {
            const __m128i v = paethFiltered16(row, prior, i, bpp);
            const __m128i magnitudes = _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v));
            sums = _mm_add_epi64(sums, _mm_sad_epu8(magnitudes, _mm_setzero_si128()));
        }
        sum = std::uint64_t(_mm_cvtsi128_si64(sums)) + std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    std::uint32_t part = 0;
    for (; i < end; ++i)
        part += magnitude(filteredByte<type>(row, prior, i, bpp));
    return sum + part;
}

template <int type>
void filterRowAs(const uchar* row, const uchar* prior, uchar* out, std::size_t n, std::size_t bpp)
{
    out[0] = uchar(type);
    uchar* f = out + 1;
    for (std::size_t i = 0; i < bpp; ++i)
        f[i] = filteredFirstByte<type>(row, prior, i);
    std::size_t i = bpp;
#if defined(__SSE2__)
    if constexpr (type == PNG_FILTER_VALUE_PAETH)
        for (; i + 16 <= n; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(f + i), paethFiltered16(row, prior, i, bpp));
#endif
    for (; i < n; ++i)
        f[i] = filteredByte<type>(row, prior, i, bpp);
}

// libpng's measure of a filtered row, the sum of its magnitudes, summed no further than
// to `limit`: a filter already worse than the best so far is left early.
template <int type>
std::uint64_t filterCost(const uchar* row, const uchar* prior, std::size_t n, std::size_t bpp, std::uint64_t limit)
{
    constexpr std::size_t stretch = 512;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < bpp; ++i)
        sum += magnitude(filteredFirstByte<type>(row, prior, i));
    for (std::size_t start = bpp; start < n && sum < limit; start += stretch)
        sum += filteredMagnitudes<type>(row, prior, start, std::min(n, start + stretch), bpp);
    return sum;
}

// Calls act(filter) with the filter type as a compile-time constant.
template <typename Act>
auto withFilterType(int type, Act act)
{
    switch (type) {
    case PNG_FILTER_VALUE_NONE:
        return act(std::integral_constant<int, PNG_FILTER_VALUE_NONE>());
    case PNG_FILTER_VALUE_SUB:
        return act(std::integral_constant<int, PNG_FILTER_VALUE_SUB>());
    case PNG_FILTER_VALUE_UP:
        return act(std::integral_constant<int, PNG_FILTER_VALUE_UP>());
    case PNG_FILTER_VALUE_AVG:
        return act(std::integral_constant<int, PNG_FILTER_VALUE_AVG>());
    default:
        return act(std::integral_constant<int, PNG_FILTER_VALUE_PAETH>());
    }
}

// Writes the filter type byte and the row filtered against `prior` to out[0...n].
void filterRow(int type, const uchar* row, const uchar* prior, uchar* out, std::size_t n, std::size_t bpp)
{
    withFilterType(type, [&](auto filter) { filterRowAs<filter()>(row, prior, out, n, bpp); });
}

std::uint64_t filterCost(int type, const uchar* row, const uchar* prior, std::size_t n, std::size_t bpp,
                         std::uint64_t limit)
{
    return withFilterType(type, [&](auto filter) { return filterCost<filter()>(row, prior, n, bpp, limit); });
}

// The filter types (PNG_FILTER_VALUE_*) a PNG_FILTER_* mask allows, the cheapest to weigh
// first; none: no filtering.
std::vector<int> filterTypes(int mask)
{
    std::vector<int> types;
    for (const int type : {PNG_FILTER_VALUE_UP, PNG_FILTER_VALUE_SUB, PNG_FILTER_VALUE_NONE, PNG_FILTER_VALUE_AVG,
                           PNG_FILTER_VALUE_PAETH})
        if (mask & (PNG_FILTER_NONE << type))
            types.push_back(type);
    if (types.empty())
        types.push_back(PNG_FILTER_VALUE_NONE);
    return types;
}

// ---- Bands as raw deflate ----

// One band: deflated filtered rows ending on a byte boundary (as after a sync flush),
// the last band with the final block, and the Adler-32 of its filtered rows.
struct CompressedBand {
    const uchar* deflated = nullptr;
    std::size_t size = 0;
    uLong adler = adler32(0, nullptr, 0);
    qsizetype filteredBytes = 0;
    bool ok = false;
};

// The bands' deflated bytes, one after another in the order they were finished, in one
// mapping of large pages for the encoding: memory that is new at every encoding would
// otherwise be a page fault for every 4 KB, and in the heap it comes between the blocks
// the shot keeps, which then take new memory too.
class DeflatedBands {
public:
    // Room for bands of `filteredBytes` in all, each deflated into at most its bound.
    explicit DeflatedBands(std::size_t filteredBytes, std::size_t bands)
        : m_memory(LargePageMemory::map(filteredBytes + filteredBytes / 4 + bands * 4096))
    {
    }

    // A copy of `size` bytes in the room; nullptr when there is no more.
    const uchar* keep(const uchar* deflated, std::size_t size)
    {
        if (!m_memory)
            return nullptr;
        const std::size_t at = m_used.fetch_add(size);
        if (at + size > m_memory->capacity())
            return nullptr;
        std::memcpy(m_memory->data() + at, deflated, size);
        return m_memory->data() + at;
    }

private:
    std::unique_ptr<LargePageMemory> m_memory;
    std::atomic<std::size_t> m_used{0};
};

// Whether most filtered bytes of a band are zero, as in flat interface pictures: zlib's
// run-length strategy compresses those smaller than ISA-L. (Photographs, with few zeros,
// go to ISA-L.)
bool isMostlyFlat(const uchar* filtered, std::size_t size)
{
    std::size_t zeros = 0;
    for (std::size_t i = 0; i < size; ++i)
        zeros += filtered[i] == 0;
    return zeros * 2 > size;
}

struct RunLengthStreamDeleter {
    void operator()(z_stream* z) const
    {
        deflateEnd(z);
        delete z;
    }
};

using RunLengthStream = std::unique_ptr<z_stream, RunLengthStreamDeleter>;

// zlib at level 1 with run-length matches, writing raw deflate; nothing when zlib has no
// memory for it.
RunLengthStream newRunLengthStream()
{
    auto z = std::make_unique<z_stream>();
    if (deflateInit2(z.get(), 1, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK)
        return nullptr;
    return RunLengthStream(z.release());
}

// Raw deflate of `size` bytes into `room` (deflateBound's bytes at least), the final block
// for the last band, else ended on a byte boundary by a sync flush; its length, 0 when it
// failed.
std::size_t runLengthDeflate(z_stream& z, const uchar* data, std::size_t size, bool last, uchar* room,
                             std::size_t roomSize)
{
    if (deflateReset(&z) != Z_OK)
        return 0;
    z.next_in = const_cast<uchar*>(data);
    z.avail_in = uInt(size);
    z.next_out = room;
    z.avail_out = uInt(roomSize);
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (last ? rc != Z_STREAM_END : rc != Z_OK || z.avail_in != 0)
        return 0;
    return std::size_t(z.total_out);
}

// The memory ISA-L's deflate works in at `level`; nothing for a level it does not have.
std::optional<std::size_t> isalLevelBytes(int level)
{
    switch (level) {
    case 0:
        return ISAL_DEF_LVL0_DEFAULT;
    case 1:
        return ISAL_DEF_LVL1_DEFAULT;
    case 2:
        return ISAL_DEF_LVL2_DEFAULT;
    case 3:
        return ISAL_DEF_LVL3_DEFAULT;
    default:
        return std::nullopt;
    }
}

// Room for ISA-L's raw deflate of `size` bytes whatever they hold: when compressing would
// not fit, it writes stored blocks of up to 65,535 bytes, five bytes of header each.
std::size_t isalDeflateBound(std::size_t size) { return size + 5 * (size / 65535 + 1) + 8; }

// ISA-L's raw deflate of `size` bytes into `room` (isalDeflateBound's bytes at least), the
// final block for the last band, else ended on a byte boundary by a full flush; its
// length, 0 when it failed.
std::size_t isalDeflate(const uchar* data, std::size_t size, bool last, int level, std::vector<uchar>& levelBuffer,
                        uchar* room, std::size_t roomSize)
{
    isal_zstream stream;
    isal_deflate_stateless_init(&stream);
    stream.level = std::uint32_t(level);
    stream.level_buf = levelBuffer.empty() ? nullptr : levelBuffer.data();
    stream.level_buf_size = std::uint32_t(levelBuffer.size());
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    stream.end_of_stream = last ? 1 : 0;
    stream.next_in = const_cast<uchar*>(data);
    stream.avail_in = std::uint32_t(size);
    stream.next_out = room;
    stream.avail_out = std::uint32_t(roomSize);
    if (isal_deflate_stateless(&stream) != COMP_OK || stream.avail_in != 0)
        return 0;
    return stream.total_out;
}

// What one worker reuses from band to band: its compressors' memory and buffers.
// (Memory a capture touches for the first time costs it a page fault for every 4 KB, which
// a virtual machine can make dearer than compressing them.)
struct BandScratch {
    std::vector<uchar> isalLevel;
    RunLengthStream runLength;
    std::unique_ptr<uchar[]> filtered;
    std::size_t filteredCapacity = 0;
    std::unique_ptr<uchar[]> deflated;
    std::size_t deflatedCapacity = 0;
    std::vector<uchar> row;
    std::vector<uchar> prior;

    // At least `size` bytes of `buffer`, left as they are; new memory when they are too few.
    static uchar* room(std::unique_ptr<uchar[]>& buffer, std::size_t& capacity, std::size_t size)
    {
        if (capacity < size) {
            buffer.reset();
            buffer.reset(new uchar[size]);
            capacity = size;
        }
        return buffer.get();
    }
};

class BandCompressor {
public:
    BandCompressor(const PixelSource& source, const PngEncoderSettings& settings, int workers, DeflatedBands& deflated)
        : source_(source),
          settings_(settings),
          types_(filterTypes(settings.filter)),
          scratch_(std::size_t(workers)),
          deflated_(deflated)
    {
    }

    void compress(Band band, bool last, int worker, CompressedBand& out)
    {
        try {
            out.ok = compressRows(band, last, scratch_[std::size_t(worker)], out);
        } catch (const std::bad_alloc&) {
            out.ok = false;
        }
    }

private:
    bool compressRows(Band band, bool last, BandScratch& scratch, CompressedBand& out) const
    {
        const std::size_t size = (source_.rowBytes() + 1) * std::size_t(band.endRow - band.firstRow);
        const uchar* filtered = BandScratch::room(scratch.filtered, scratch.filteredCapacity, size);
        filterRows(band, scratch);
        out.adler = isal_adler32(std::uint32_t(out.adler), filtered, size);
        out.filteredBytes = qsizetype(size);
        if (isMostlyFlat(filtered, size))
            return runLengthDeflated(filtered, size, last, scratch, out);
        const std::optional<std::size_t> levelBytes = isalLevelBytes(settings_.level);
        if (!levelBytes)
            return false;
        scratch.isalLevel.resize(*levelBytes);
        const std::size_t bound = isalDeflateBound(size);
        uchar* room = BandScratch::room(scratch.deflated, scratch.deflatedCapacity, bound);
        const std::size_t deflatedSize =
            isalDeflate(filtered, size, last, settings_.level, scratch.isalLevel, room, bound);
        return deflatedSize != 0 && kept(room, deflatedSize, out);
    }

    bool kept(const uchar* deflated, std::size_t size, CompressedBand& out) const
    {
        out.deflated = deflated_.keep(deflated, size);
        out.size = size;
        return out.deflated != nullptr;
    }

    bool runLengthDeflated(const uchar* filtered, std::size_t size, bool last, BandScratch& scratch,
                           CompressedBand& out) const
    {
        if (!scratch.runLength)
            scratch.runLength = newRunLengthStream();
        if (!scratch.runLength)
            return false;
        const std::size_t bound = deflateBound(scratch.runLength.get(), uLong(size)) + 16;
        uchar* room = BandScratch::room(scratch.deflated, scratch.deflatedCapacity, bound);
        const std::size_t deflatedSize = runLengthDeflate(*scratch.runLength, filtered, size, last, room, bound);
        return deflatedSize != 0 && kept(room, deflatedSize, out);
    }

    // The band's rows into scratch.filtered, each packed and filtered behind its filter
    // type byte.
    void filterRows(Band band, BandScratch& scratch) const
    {
        const std::size_t n = source_.rowBytes();
        const std::size_t bpp = std::size_t(source_.bytesPerPixel());
        scratch.row.resize(n);
        scratch.prior.assign(n, 0);
        if (band.firstRow > 0)
            packRow(source_, band.firstRow - 1, scratch.prior.data());
        uchar* out = scratch.filtered.get();
        for (int y = band.firstRow; y < band.endRow; ++y, out += n + 1) {
            packRow(source_, y, scratch.row.data());
            filterRow(bestFilter(scratch.row.data(), scratch.prior.data(), n, bpp), scratch.row.data(),
                      scratch.prior.data(), out, n, bpp);
            std::swap(scratch.row, scratch.prior);
        }
    }

    int bestFilter(const uchar* row, const uchar* prior, std::size_t n, std::size_t bpp) const
    {
        if (types_.size() == 1)
            return types_.front();
        int best = types_.front();
        std::uint64_t bestCost = UINT64_MAX;
        for (const int type : types_) {
            const std::uint64_t cost = filterCost(type, row, prior, n, bpp, bestCost);
            if (cost < bestCost) {
                best = type;
                bestCost = cost;
            }
        }
        return best;
    }

    const PixelSource& source_;
    const PngEncoderSettings& settings_;
    std::vector<int> types_;
    std::vector<BandScratch> scratch_; // one for each worker
    DeflatedBands& deflated_;
};

// ---- The file ----

void writeToByteArray(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

void flushNothing(png_structp) {}

[[noreturn]] void jumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWarning(png_structp, png_const_charp) {}

bool isPrintableLatin1(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!(u == '\n' || (u >= 0x20 && u <= 0x7e) || (u >= 0xa1 && u <= 0xff)))
            return false;
    }
    return true;
}

// What is written besides the pixels.
struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    png_uint_32 dotsPerMetre = 0; // 0: no pHYs chunk
    png_text* text = nullptr;
    QByteArray icc;
};

// The signature and every chunk before the pixels, written by libpng; false when libpng
// reports an error. Caller-owned state only, so nothing the error jump could leave
// indeterminate lives in the frame of setjmp.
bool writeHeaderChunks(png_structp png, png_infop info, const PngHeader& header, QByteArray& out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, writeToByteArray, flushNothing);
    png_set_IHDR(png, info, header.width, header.height, 8, header.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (header.dotsPerMetre)
        png_set_pHYs(png, info, header.dotsPerMetre, header.dotsPerMetre, PNG_RESOLUTION_METER);
    if (!header.icc.isEmpty())
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(header.icc.constData()),
                     static_cast<png_uint_32>(header.icc.size()));
    if (header.text)
        png_set_text(png, info, header.text, 1);
    png_write_info(png, info);
    return true;
}

bool writeHeaderChunks(const PngHeader& header, QByteArray& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    const bool ok = info && writeHeaderChunks(png, info, header, out);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    const quint32 bigEndian = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&bigEndian), 4);
}

// Appends the zlib stream as IDAT chunks of at most idatChunkBytes.
class IdatWriter {
public:
    explicit IdatWriter(QByteArray& out) : out_(out) {}

    void append(const uchar* data, std::size_t size)
    {
        while (size > 0) {
            if (chunkStart_ < 0)
                open();
            const qsizetype room = idatChunkBytes - (out_.size() - chunkStart_ - 8);
            const std::size_t part = std::min(size, std::size_t(room));
            out_.append(reinterpret_cast<const char*>(data), qsizetype(part));
            crc_ = crc32(crc_, data, uInt(part));
            data += part;
            size -= part;
            if (qsizetype(part) == room)
                close();
        }
    }

    void finish()
    {
        if (chunkStart_ >= 0)
            close();
    }

    // The bytes before the chunk still open, which no later append changes.
    qsizetype settled() const { return chunkStart_ < 0 ? out_.size() : chunkStart_; }
    // Forgets them, once they have been written elsewhere.
    void dropSettled()
    {
        const qsizetype n = settled();
        out_.remove(0, n);
        if (chunkStart_ >= 0)
            chunkStart_ -= n;
    }

private:
    void open()
    {
        chunkStart_ = out_.size();
        out_.append("\0\0\0\0IDAT", 8);
        crc_ = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
    }

    void close()
    {
        qToBigEndian(quint32(out_.size() - chunkStart_ - 8), out_.data() + chunkStart_);
        appendBigEndian(out_, quint32(crc_));
        chunkStart_ = -1;
    }

    QByteArray& out_;
    qsizetype chunkStart_ = -1;
    uLong crc_ = 0;
};

// The two bytes that start a zlib stream with a window of 32 KiB, its level flags saying
// a fast compressor wrote it, as both do here.
constexpr std::array<uchar, 2> zlibHeader()
{
    const int cmf = 0x78;
    const int flg = 31 - (cmf * 256) % 31;
    return {uchar(cmf), uchar(flg)};
}

void appendZlibHeader(IdatWriter& idat)
{
    constexpr std::array<uchar, 2> header = zlibHeader();
    idat.append(header.data(), header.size());
}

// The compressed bands, one after another, and their rows' Adler-32 combined into `adler`.
void appendBands(const std::vector<CompressedBand>& bands, IdatWriter& idat, uLong& adler)
{
    for (const CompressedBand& band : bands) {
        idat.append(band.deflated, band.size);
        adler = adler32_combine(adler, band.adler, band.filteredBytes);
    }
}

void appendEnd(IdatWriter& idat, uLong adler, QByteArray& out)
{
    uchar check[4];
    qToBigEndian(quint32(adler), check);
    idat.append(check, 4);
    idat.finish();
    out.append("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}

void appendPixels(const std::vector<CompressedBand>& bands, QByteArray& out)
{
    IdatWriter idat(out);
    appendZlibHeader(idat);
    uLong adler = adler32(0, nullptr, 0);
    appendBands(bands, idat, adler);
    appendEnd(idat, adler, out);
}

int threadsFor(const PngEncoderSettings& settings)
{
    return settings.maxThreads > 0 ? settings.maxThreads : std::max(1, workPool().maxThreadCount());
}

// The signature and every chunk before the pixels; nothing when libpng refuses them.
std::optional<QByteArray> headerChunks(QSize size, bool alpha, double dotsPerInch, const QString& description,
                                       const QColorSpace& space)
{
    PngHeader header;
    header.width = png_uint_32(size.width());
    header.height = png_uint_32(size.height());
    header.colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    const double metres = std::round(dotsPerInch / 0.0254);
    if (metres >= 1 && metres <= 0x7fffffff)
        header.dotsPerMetre = static_cast<png_uint_32>(metres);

    const bool latin1 = isPrintableLatin1(description);
    QByteArray textBytes = latin1 ? description.toLatin1() : description.toUtf8();
    png_text text{};
    text.compression = latin1 ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>("Description");
    text.text = textBytes.data();
    if (latin1)
        text.text_length = static_cast<std::size_t>(textBytes.size());
    else
        text.itxt_length = static_cast<std::size_t>(textBytes.size());
    if (!description.isEmpty())
        header.text = &text;

    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        header.icc = space.iccProfile();

    QByteArray out;
    if (!writeHeaderChunks(header, out))
        return std::nullopt;
    return out;
}

// ---- Band by band ----

enum class BandedPass {
    written,
    failed,
    hasAlpha, // a row has alpha, and the pass was writing the picture without
};

// Bands grouped so that a group's rendered rows stay within pngRowGroupBytes (a band
// larger than that is a group alone): [first band, end band) of each.
std::vector<std::pair<std::size_t, std::size_t>> groupsOf(const std::vector<Band>& bands, int width)
{
    const qsizetype rowBytes = qsizetype(width) * 4;
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    for (std::size_t first = 0; first < bands.size();) {
        std::size_t end = first + 1;
        while (end < bands.size() &&
               qsizetype(bands[end].endRow - bands[first].firstRow) * rowBytes <= pngRowGroupBytes)
            ++end;
        groups.emplace_back(first, end);
        first = end;
    }
    return groups;
}

// One pass over the picture's rows, writing it with alpha or without; without, each group
// is checked for alpha first, so that nothing but whole groups without it is written.
BandedPass writeBands(QSize size, const PngRows& rows, bool alpha, const QByteArray& header, PngSink& sink,
                      const PngEncoderSettings& settings, int threads)
{
    const Packing packing = alpha ? Packing::rgbaFromPremultipliedWords : Packing::rgbFromWords;
    const std::size_t rowBytes = std::size_t(size.width()) * (alpha ? 4 : 3);
    const std::vector<Band> bands = bandsOf(size.height(), qsizetype(rowBytes) + 1, threads);

    QByteArray out = header;
    IdatWriter idat(out);
    appendZlibHeader(idat);
    uLong adler = adler32(0, nullptr, 0);
    for (const auto& [firstBand, endBand] : groupsOf(bands, size.width())) {
        const int first = bands[firstBand].firstRow;
        const int end = bands[endBand - 1].endRow;
        // With the row above, which the group's first band is filtered against.
        const int top = std::max(first - 1, 0);
        std::optional<QImage> made = rows(top, end);
        if (!made || made->size() != QSize(size.width(), end - top) ||
            made->format() != QImage::Format_ARGB32_Premultiplied)
            return BandedPass::failed;
        if (!alpha && !allOpaque(*made, threads))
            return BandedPass::hasAlpha;

        const PixelSource source{std::move(*made), packing};
        std::vector<Band> local;
        for (std::size_t i = firstBand; i < endBand; ++i)
            local.push_back({bands[i].firstRow - top, bands[i].endRow - top});
        std::vector<CompressedBand> compressed(local.size());
        DeflatedBands deflated(std::size_t(end - first) * (rowBytes + 1), local.size());
        {
            BandCompressor compressor(source, settings, threads, deflated);
            const std::size_t lastBand = bands.size() - 1;
            forEachBand(int(local.size()), threads, [&, groupStart = firstBand](int i, int worker) {
                compressor.compress(local[std::size_t(i)], groupStart + std::size_t(i) == lastBand, worker,
                                    compressed[std::size_t(i)]);
            });
        }
        if (!std::all_of(compressed.begin(), compressed.end(), [](const CompressedBand& b) { return b.ok; }))
            return BandedPass::failed;
        appendBands(compressed, idat, adler);
        if (!sink.write(out.constData(), idat.settled()))
            return BandedPass::failed;
        idat.dropSettled();
    }
    appendEnd(idat, adler, out);
    return sink.write(out.constData(), out.size()) ? BandedPass::written : BandedPass::failed;
}

} // namespace

std::optional<QByteArray> encodePng(const QImage& image, double dotsPerInch, const QString& description,
                                    const PngEncoderSettings& settings)
{
    if (image.isNull())
        return std::nullopt;

    const int threads = threadsFor(settings);
    const PixelSource source = pixelSource(image, threads);
    const std::optional<QByteArray> header =
        headerChunks(image.size(), source.hasAlpha(), dotsPerInch, description, image.colorSpace());
    if (!header)
        return std::nullopt;

    const std::vector<Band> bands = bandsOf(image.height(), qsizetype(source.rowBytes()) + 1, threads);
    std::vector<CompressedBand> compressed(bands.size());
    DeflatedBands deflated(std::size_t(image.height()) * (source.rowBytes() + 1), bands.size());
    {
        // Its workers' buffers go before the PNG's bytes take their place in the heap.
        BandCompressor compressor(source, settings, threads, deflated);
        forEachBand(int(bands.size()), threads, [&](int i, int worker) {
            compressor.compress(bands[std::size_t(i)], std::size_t(i) + 1 == bands.size(), worker,
                                compressed[std::size_t(i)]);
        });
    }
    if (!std::all_of(compressed.begin(), compressed.end(), [](const CompressedBand& b) { return b.ok; }))
        return std::nullopt;

    QByteArray out;
    qsizetype pixelBytes = 0;
    for (const CompressedBand& band : compressed)
        pixelBytes += qsizetype(band.size);
    out.reserve(pixelBytes + pixelBytes / idatChunkBytes * 12 + header->size() + 1024);
    // The bytes outlive the encoding (the shot, the clipboard hold them), so they are in the
    // heap; they are mostly new memory there, as the last shot's still hold theirs.
    const LargePagesAdvised advised(out.data(), std::size_t(out.capacity()));
    out.append(*header);
    appendPixels(compressed, out);
    return out;
}

bool encodePngInBands(QSize size, const PngRows& rows, double dotsPerInch, const QString& description, PngSink& sink,
                      const PngEncoderSettings& settings)
{
    if (size.isEmpty())
        return false;
    const int threads = threadsFor(settings);
    for (const bool alpha : {false, true}) {
        const std::optional<QByteArray> header =
            headerChunks(size, alpha, dotsPerInch, description, QColorSpace(QColorSpace::SRgb));
        if (!header)
            return false;
        switch (writeBands(size, rows, alpha, *header, sink, settings, threads)) {
        case BandedPass::written:
            return true;
        case BandedPass::failed:
            return false;
        case BandedPass::hasAlpha:
            if (!sink.restart())
                return false;
            break;
        }
    }
    return false;
}

} // namespace vorlix
