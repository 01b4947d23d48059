#pragma once
// Where the blocks of a raw deflate stream (RFC 1951) lie, found by reading their Huffman
// codes without producing the bytes they stand for: several times cheaper than inflating
// the stream, for the PNG encoder, which joins streams deflated apart on several threads.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorlix {

// The last block of a stream: where its header starts and where its end-of-block code
// ends, in bits from the stream's first byte (bits are counted from each byte's lowest).
struct LastDeflateBlock {
    std::size_t headerBit = 0;
    std::size_t endBit = 0;

    bool operator==(const LastDeflateBlock&) const = default;
};

// The last block of the stream in `size` bytes from `data`: the first block whose final
// flag is set. Nothing when the stream is damaged or ends before that block does.
std::optional<LastDeflateBlock> lastDeflateBlock(const std::uint8_t* data, std::size_t size);

} // namespace vorlix
