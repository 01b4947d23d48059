/*
 * Maps anonymous memory that starts on a 2 MiB boundary and asks for it to be backed by large
 * pages, and serves images from such blocks through a pool. LargePagesAdvised instead advises the
 * whole large pages inside a range of the heap for as long as it lives, then advises them back.
 * Each pooled QImage owns a heap-allocated shared_ptr to its block, which Qt passes to letGo when
 * the image's data goes. A block is free when the pool's pointer is its only owner. image and
 * releaseUnusedFor run on the pool's thread, while letGo may run on any.
 */
#include "core/imaging/LargePageImage.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace vorlix {

namespace {

// The large-page size used for alignment and advice: 2 MiB, a power of two, so masking with its
// complement rounds down to a boundary.
constexpr std::size_t largePageBytes = std::size_t(2) << 20;

// Blocks no image holds that are kept beside the one being handed out: an image held for
// a while (the quick preview's shot) and the next capture's.
constexpr std::size_t keptFreeBlocks = 2;

// A monotonic clock, so how long a block has been free is not upset by changes to the wall clock.
std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::unique_ptr<LargePageMemory> LargePageMemory::map(std::size_t capacity)
{
    std::unique_ptr<LargePageMemory> memory(new LargePageMemory);
    // One large page extra, so that after the start is rounded up to a boundary (skipping at most
    // 2 MiB − 1 bytes) `capacity` bytes still fit.
    memory->m_length = capacity + largePageBytes;
    memory->m_start = mmap(nullptr, memory->m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory->m_start == MAP_FAILED) {
        // Cleared so that the destructor, which runs as the unique_ptr goes, does not unmap
        // MAP_FAILED.
        memory->m_start = nullptr;
        return nullptr;
    }
    // Rounds up to the next boundary: an mmap result of 0x7f0000001000 gives 0x7f0000200000.
    const std::uintptr_t aligned =
        (reinterpret_cast<std::uintptr_t>(memory->m_start) + largePageBytes - 1) & ~(largePageBytes - 1);
    memory->m_data = reinterpret_cast<uchar*>(aligned);
    memory->m_capacity = capacity;
#if defined(MADV_HUGEPAGE)
    // A failed advice is ignored: the memory still works in small pages.
    madvise(memory->m_data, capacity, MADV_HUGEPAGE);
#endif
    return memory;
}

LargePageMemory::~LargePageMemory()
{
    if (m_start)
        munmap(m_start, m_length);
}

LargePagesAdvised::LargePagesAdvised(void* data, std::size_t size)
{
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end rounded down, so only whole large pages inside the range
    // are advised. For data at 0x1000 and 5 MiB: start 0x200000, end 0x400000, one page. A range
    // holding no whole page advises nothing and leaves m_start null.
    const std::uintptr_t start = (from + largePageBytes - 1) & ~(largePageBytes - 1);
    const std::uintptr_t end = (from + size) & ~(largePageBytes - 1);
    if (end > start && madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) == 0) {
        m_start = reinterpret_cast<void*>(start);
        m_length = end - start;
    }
#endif
}

LargePagesAdvised::~LargePagesAdvised()
{
#if defined(MADV_NOHUGEPAGE)
    // Only a range whose advice succeeded is advised back.
    if (m_start)
        madvise(m_start, m_length, MADV_NOHUGEPAGE);
#endif
}

// Memory for pictures, and when the last image over it let go of it.
struct LargePageImagePool::Block {
    std::unique_ptr<LargePageMemory> memory;
    // steadyMilliseconds, on whichever thread.
    std::atomic<std::int64_t> freeSince{0};
};

namespace {

// Qt's cleanup for a pooled image; `holder` is the shared_ptr allocated for that image. The time
// is stored before the holder is deleted, so a block that drops to one owner already carries when
// it became free.
void letGo(void* holder)
{
    auto* block = static_cast<std::shared_ptr<LargePageImagePool::Block>*>(holder);
    (*block)->freeSince = steadyMilliseconds();
    delete block;
}

} // namespace

LargePageImagePool::LargePageImagePool() = default;
LargePageImagePool::~LargePageImagePool() = default;

QImage LargePageImagePool::image(QSize size, QImage::Format format)
{
    // An empty size or invalid format gives a null image.
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    // QImage's own row length: whole 32-bit words.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Bits per row rounded up to whole 32-bit words, in bytes: 1,000 pixels at 24 bits are 24,031
    // >> 5 = 750 words, 3,000 bytes.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) >> 5) << 2;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    // A picture smaller than one large page gains nothing from a block and takes plain QImage
    // memory.
    if (bytes < largePageBytes)
        return QImage(size, format);

    // Only the pool holds a block whose images are gone.
    const auto isFree = [](const std::shared_ptr<Block>& block) { return block.use_count() == 1; };
    std::shared_ptr<Block> block;
    // The first free block large enough, which may be far larger than needed.
    const auto fits = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const std::shared_ptr<Block>& candidate) {
        return isFree(candidate) && candidate->memory->capacity() >= bytes;
    });
    if (fits != m_blocks.end()) {
        block = *fits;
    } else {
        // With no free block large enough, all free blocks after the first keptFreeBlocks are
        // dropped before a new one is mapped; of four free blocks the last two are unmapped as the
        // pool lets go of them.
        std::size_t free = 0;
        std::erase_if(m_blocks,
                      [&](const std::shared_ptr<Block>& kept) { return isFree(kept) && ++free > keptFreeBlocks; });
        block = std::make_shared<Block>();
        block->memory = LargePageMemory::map(bytes);
        // A failed mapping gives a null image; the blocks just dropped stay dropped.
        if (!block->memory)
            return {};
        m_blocks.push_back(block);
    }
    // The image writes into the block without clearing it, so a reused block still holds the last
    // picture's pixels. The new shared_ptr keeps the block's count above one until letGo.
    QImage image(block->memory->data(), size.width(), size.height(), bytesPerLine, format, letGo,
                 new std::shared_ptr<Block>(block));
    return image;
}

bool LargePageImagePool::releaseUnusedFor(std::chrono::milliseconds unused)
{
    // Drops free blocks whose freeSince is at least `unused` ago: with 30 s, a block freed 40,000
    // ms ago goes. Every block was handed to an image when mapped, so freeSince is set whenever
    // its count is one.
    const std::int64_t now = steadyMilliseconds();
    std::erase_if(m_blocks, [&](const std::shared_ptr<Block>& block) {
        return block.use_count() == 1 && now - block->freeSince >= unused.count();
    });
    // True while any block, free or in use, remains.
    return !m_blocks.empty();
}

} // namespace vorlix
