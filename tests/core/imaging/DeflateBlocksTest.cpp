#include "core/imaging/DeflateBlocks.h"

#include <QScopeGuard>

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

using namespace vorlix;

namespace {

using Bytes = std::vector<std::uint8_t>;

// zlib's answer: inflate stops at each block's end for Z_BLOCK and tells how many bits of
// the last byte read it has not used.
std::optional<LastDeflateBlock> inflatedLastBlock(const Bytes& stream)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    const auto end = qScopeGuard([&] { inflateEnd(&z); });
    z.next_in = const_cast<std::uint8_t*>(stream.data());
    z.avail_in = uInt(stream.size());
    std::array<std::uint8_t, 1 << 16> sink;
    LastDeflateBlock last;
    for (;;) {
        z.next_out = sink.data();
        z.avail_out = uInt(sink.size());
        if (inflate(&z, Z_BLOCK) != Z_OK)
            return std::nullopt;
        if (!(z.data_type & 128))
            continue;
        const std::size_t position = std::size_t(z.total_in) * 8 - std::size_t(z.data_type & 63);
        if (z.data_type & 64) {
            last.endBit = position;
            return last;
        }
        last.headerBit = position;
    }
}

// `data` deflated raw by zlib at `level` with `strategy`, in pieces each flushed with
// `flush` (several blocks, stored ones among them after a full flush of nothing).
Bytes deflated(const Bytes& data, int level, int strategy, int pieces, int flush)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy), Z_OK);
    Bytes out(deflateBound(&z, uLong(data.size())) + 64 * std::size_t(pieces) + 64);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const std::size_t piece = data.size() / std::size_t(pieces) + 1;
    for (std::size_t at = 0; at < data.size(); at += piece) {
        z.next_in = const_cast<std::uint8_t*>(data.data() + at);
        z.avail_in = uInt(std::min(piece, data.size() - at));
        EXPECT_EQ(deflate(&z, flush), Z_OK);
    }
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Rows of a picture with flat runs, gradients and noise: codes of every length, matches
// near and far.
Bytes pictureLike(std::size_t size)
{
    Bytes data(size);
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        noise = noise * 1103515245 + 12345;
        const std::size_t row = i / 3000;
        data[i] = row % 3 == 0 ? std::uint8_t(0) : row % 3 == 1 ? std::uint8_t(i / 7) : std::uint8_t(noise >> 24);
    }
    return data;
}

} // namespace

// Stored, fixed and dynamic blocks, one or many, ended by any flush: the last block is
// where zlib's inflate finds it.
TEST(DeflateBlocks, TheLastBlockIsWhereInflateFindsIt)
{
    const struct {
        const char* name;
        std::size_t size;
        int level;
        int strategy;
        int pieces;
        int flush;
    } cases[] = {
        {"empty", 0, 6, Z_DEFAULT_STRATEGY, 1, Z_NO_FLUSH},
        {"stored", 200000, 0, Z_DEFAULT_STRATEGY, 1, Z_NO_FLUSH},
        {"fixed codes", 5000, 6, Z_FIXED, 1, Z_NO_FLUSH},
        {"dynamic codes, many blocks", 600000, 6, Z_DEFAULT_STRATEGY, 1, Z_NO_FLUSH},
        {"fast level, runs", 600000, 1, Z_RLE, 1, Z_NO_FLUSH},
        {"codes without matches", 300000, 9, Z_HUFFMAN_ONLY, 1, Z_NO_FLUSH},
        {"sync flushes", 300000, 2, Z_DEFAULT_STRATEGY, 7, Z_SYNC_FLUSH},
        {"full flushes, fixed", 100000, 6, Z_FIXED, 5, Z_FULL_FLUSH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = deflated(pictureLike(c.size), c.level, c.strategy, c.pieces, c.flush);
        const std::optional<LastDeflateBlock> expected = inflatedLastBlock(stream);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(lastDeflateBlock(stream.data(), stream.size()), expected);
    }
}

// A stream cut short, one with a reserved block type and one claiming more distance codes
// than there are: nothing, without reading past the end.
TEST(DeflateBlocks, DamagedOrShortStreamsHaveNoLastBlock)
{
    const Bytes whole = deflated(pictureLike(100000), 6, Z_DEFAULT_STRATEGY, 1, Z_NO_FLUSH);
    for (const std::size_t size : {std::size_t(0), std::size_t(1), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(size);
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        EXPECT_EQ(lastDeflateBlock(cut.data(), cut.size()), std::nullopt);
    }
    const Bytes reservedType{0x07};
    EXPECT_EQ(lastDeflateBlock(reservedType.data(), reservedType.size()), std::nullopt);
    Bytes tooManyDistances(16, 0xff);
    tooManyDistances[0] = 0x05; // final, dynamic, 257 literal codes; then 32 distance codes
    EXPECT_EQ(lastDeflateBlock(tooManyDistances.data(), tooManyDistances.size()), std::nullopt);
}
