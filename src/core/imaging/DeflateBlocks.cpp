/*
 * Finds the last block of a raw deflate stream by walking it without producing output. Bits reads
 * little-endian bit fields at any bit position, with zeros past the data. Code turns a list of
 * code lengths into a canonical Huffman lookup table. fixedCodes or dynamicCodes build a block's
 * literal and distance codes, and skipSymbols decodes symbols and skips their extra bits up to the
 * end-of-block code. Since reads past the end give zeros, each step compares the position with
 * total() rather than trusting the bits it read.
 */
#include "core/imaging/DeflateBlocks.h"

#include <array>
#include <cstring>
#include <vector>

namespace vorlix {

namespace {

constexpr int maximumCodeLength = 15;

// Extra bits after each length symbol (257...285) and each distance symbol (0...29).
constexpr std::array<std::uint8_t, 29> lengthExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint8_t, 30> distanceExtraBits{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of its code-length code.
constexpr std::array<std::uint8_t, 19> codeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// The stream's bits, read from any position.
class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t total() const { return m_size * 8; }

    // At least 57 bits from `position`, zeros past the end.
    std::uint64_t peek(std::size_t position) const
    {
        // Eight bytes taken as a little-endian word, shifted right by at most 7, leave at least 57
        // bits that came from the data.
        const std::size_t byte = position / 8;
        std::uint64_t word = 0;
        if (byte + 8 <= m_size) {
            std::memcpy(&word, m_data + byte, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            word = __builtin_bswap64(word);
#endif
        } else {
            // Near the end only the bytes that exist are put in, so the missing high bytes stay
            // zero.
            for (std::size_t i = 0; byte + i < m_size; ++i)
                word |= std::uint64_t(m_data[byte + i]) << (8 * i);
        }
        return word >> (position % 8);
    }

    std::uint32_t read(std::size_t& position, int count) const
    {
        // The low `count` bits, in the stream's order; callers here ask for at most 16.
        const auto value = std::uint32_t(peek(position) & ((std::uint64_t(1) << count) - 1));
        position += std::size_t(count);
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// A canonical Huffman code as a table indexed by the next `bits` bits of the stream: each
// entry the symbol and its code's length, a length of 0 where no code begins so.
struct Code {
    int bits = 0;
    std::vector<std::uint32_t> table;

    // False for lengths that overfill the code; a code with room left is allowed.
    bool build(const std::uint8_t* lengths, int symbols)
    {
        std::array<int, maximumCodeLength + 1> count{};
        for (int s = 0; s < symbols; ++s)
            ++count[lengths[s]];
        // Symbols of length 0 have no code and take no room.
        count[0] = 0;
        // The table is indexed by the longest length in use: a longest code of 9 bits gives 512
        // entries.
        bits = 1;
        for (int length = 1; length <= maximumCodeLength; ++length)
            if (count[length])
                bits = length;
        std::array<std::uint32_t, maximumCodeLength + 2> next{};
        std::uint32_t code = 0;
        for (int length = 1; length <= maximumCodeLength; ++length) {
            // The first code of each length is the previous length's first code plus its count,
            // doubled. Room left at a length is 2^length minus that code: three codes of length 1
            // give code 0 and room 2, so they are refused.
            code = (code + std::uint32_t(count[length - 1])) << 1;
            next[length] = code;
            if (count[length] > (1 << length) - int(code))
                return false;
        }
        table.assign(std::size_t(1) << bits, 0);
        for (int s = 0; s < symbols; ++s) {
            const int length = lengths[s];
            if (!length)
                continue;
            // Codes are sent from their highest bit: the table is indexed reversed.
            std::uint32_t reversed = 0;
            // next[length]++ hands out consecutive codes to symbols of equal length, in symbol
            // order.
            for (std::uint32_t c = next[length]++, i = 0; i < std::uint32_t(length); ++i, c >>= 1)
                reversed = (reversed << 1) | (c & 1);
            // A code of `length` bits fills every entry whose low `length` bits match it, once
            // every 2^length entries.
            for (std::size_t at = reversed; at < table.size(); at += std::size_t(1) << length)
                table[at] = std::uint32_t(s) | std::uint32_t(length) << 16;
        }
        return true;
    }

    // The symbol at `position`, which moves past its code; -1 where no code begins.
    int decode(const Bits& stream, std::size_t& position) const
    {
        // The table size is a power of two, so the mask keeps exactly `bits` bits.
        const std::uint32_t entry = table[stream.peek(position) & (table.size() - 1)];
        const std::uint32_t length = entry >> 16;
        if (!length)
            return -1;
        position += length;
        return int(entry & 0xffff);
    }
};

bool fixedCodes(Code& literals, Code& distances)
{
    std::array<std::uint8_t, 288> lengths{};
    // The fixed code lengths that RFC 1951 gives for literal and length symbols 0 to 287.
    std::fill(lengths.begin(), lengths.begin() + 144, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    std::fill(lengths.begin() + 280, lengths.end(), 8);
    std::array<std::uint8_t, 30> distanceLengths;
    distanceLengths.fill(5);
    return literals.build(lengths.data(), 288) && distances.build(distanceLengths.data(), 30);
}

bool dynamicCodes(const Bits& stream, std::size_t& position, Code& literals, Code& distances)
{
    // The block's counts of literal, distance and code-length lengths, stored less 257, 1 and 4.
    const int literalCount = int(stream.read(position, 5)) + 257;
    const int distanceCount = int(stream.read(position, 5)) + 1;
    const int codeLengthCount = int(stream.read(position, 4)) + 4;
    if (literalCount > 286 || distanceCount > 30)
        return false;
    std::array<std::uint8_t, 19> codeLengthLengths{};
    for (int i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[codeLengthOrder[std::size_t(i)]] = std::uint8_t(stream.read(position, 3));
    Code codeLengths;
    if (!codeLengths.build(codeLengthLengths.data(), 19))
        return false;
    std::array<std::uint8_t, 286 + 30> lengths{};
    for (int i = 0; i < literalCount + distanceCount;) {
        const int symbol = codeLengths.decode(stream, position);
        // A position past total() means the symbol was read from the zeros beyond the data.
        if (symbol < 0 || position > stream.total())
            return false;
        if (symbol < 16) {
            lengths[std::size_t(i++)] = std::uint8_t(symbol);
            continue;
        }
        std::uint8_t repeated = 0;
        int times = 0;
        // 16 repeats the previous length 3 to 6 times, 17 gives 3 to 10 zeros and 18 gives 11 to
        // 138 zeros.
        if (symbol == 16) {
            if (i == 0)
                return false;
            repeated = lengths[std::size_t(i - 1)];
            times = 3 + int(stream.read(position, 2));
        } else if (symbol == 17) {
            times = 3 + int(stream.read(position, 3));
        } else {
            times = 11 + int(stream.read(position, 7));
        }
        // A run may not reach past the lengths the header declared.
        if (i + times > literalCount + distanceCount)
            return false;
        for (; times > 0; --times)
            lengths[std::size_t(i++)] = repeated;
    }
    return literals.build(lengths.data(), literalCount) &&
           distances.build(lengths.data() + literalCount, distanceCount);
}

// Moves past a Huffman block's symbols up to its end-of-block code; false when damaged.
bool skipSymbols(const Bits& stream, std::size_t& position, const Code& literals, const Code& distances)
{
    const std::size_t total = stream.total();
    for (;;) {
        const int symbol = literals.decode(stream, position);
        // A negative symbol, where no code begins, falls in here too and is refused.
        if (symbol < 256) {
            if (symbol < 0 || position > total)
                return false;
            continue;
        }
        if (symbol == 256)
            return position <= total;
        const std::size_t length = std::size_t(symbol - 257);
        // Symbols 286 and 287 have codes in the fixed code but stand for no length.
        if (length >= lengthExtraBits.size())
            return false;
        position += lengthExtraBits[length];
        const int distance = distances.decode(stream, position);
        // Distance symbols 30 and 31 have codes in the fixed code but stand for no distance.
        if (distance < 0 || std::size_t(distance) >= distanceExtraBits.size())
            return false;
        position += distanceExtraBits[std::size_t(distance)];
        if (position > total)
            return false;
    }
}

} // namespace

std::optional<LastDeflateBlock> lastDeflateBlock(const std::uint8_t* data, std::size_t size)
{
    const Bits stream(data, size);
    std::size_t position = 0;
    Code literals;
    Code distances;
    for (;;) {
        const std::size_t header = position;
        if (header + 3 > stream.total())
            return std::nullopt;
        const bool final = stream.read(position, 1);
        const std::uint32_t type = stream.read(position, 2);
        if (type == 0) {
            // A stored block goes on at the next byte boundary, with 16-bit LEN and NLEN, its
            // one's complement, then LEN bytes.
            position = (position + 7) / 8 * 8;
            if (position + 32 > stream.total())
                return std::nullopt;
            const std::uint32_t length = stream.read(position, 16);
            if ((stream.read(position, 16) ^ 0xffff) != length)
                return std::nullopt;
            position += std::size_t(length) * 8;
            if (position > stream.total())
                return std::nullopt;
        } else {
            // Type 3 is reserved and refused; the codes are rebuilt for every Huffman block.
            const bool codes = type == 1 ? fixedCodes(literals, distances)
                                         : type == 2 && dynamicCodes(stream, position, literals, distances);
            if (!codes || !skipSymbols(stream, position, literals, distances))
                return std::nullopt;
        }
        // Blocks after the one with the final flag are never read.
        if (final)
            return LastDeflateBlock{header, position};
    }
}

} // namespace vorlix
