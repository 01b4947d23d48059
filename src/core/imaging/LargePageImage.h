#pragma once
// Pictures in memory of their own, mapped in large pages where the system offers them, and
// kept for the next picture for a while once no image holds them. A 5K screen picture in
// small pages takes some 14,000 page faults the first time it is written; in 2 MB pages it
// takes thirty. Memory given back is new again when next asked for: on a virtual machine
// that hands freed memory back to its host, writing 59 MB of it anew costs 0.1 to 0.2 s
// whatever the size of its pages, where memory kept costs nothing.

#include <QImage>

#include <chrono>
#include <memory>
#include <vector>

namespace vorlix {

// A mapping of at least `capacity` bytes from a large page's boundary, asked to be backed by
// large pages; its pages are new (zero) until written, and count only once written.
class LargePageMemory {
public:
    // Nothing when the system maps none.
    static std::unique_ptr<LargePageMemory> map(std::size_t capacity);
    ~LargePageMemory();
    LargePageMemory(const LargePageMemory&) = delete;
    LargePageMemory& operator=(const LargePageMemory&) = delete;

    uchar* data() const { return m_data; }
    std::size_t capacity() const { return m_capacity; }

private:
    LargePageMemory() = default;

    void* m_start = nullptr;
    std::size_t m_length = 0;
    uchar* m_data = nullptr;
    std::size_t m_capacity = 0;
};

// While it lives, the whole large pages within `size` bytes from `data` are asked to be
// backed by large pages where they are new: for a large block of the heap that is written
// at once. Afterwards the heap's pages are left to small ones again, so that the pages
// freed and given back there are not gathered into large ones again.
class LargePagesAdvised {
public:
    LargePagesAdvised(void* data, std::size_t size);
    ~LargePagesAdvised();
    LargePagesAdvised(const LargePagesAdvised&) = delete;
    LargePagesAdvised& operator=(const LargePagesAdvised&) = delete;

private:
    void* m_start = nullptr;
    std::size_t m_length = 0;
};

class LargePageImagePool {
public:
    LargePageImagePool();
    ~LargePageImagePool();
    LargePageImagePool(const LargePageImagePool&) = delete;
    LargePageImagePool& operator=(const LargePageImagePool&) = delete;

    // A picture of `size` in `format`, with rows as long as QImage makes them, whose pixels
    // are left as they were: in memory that no image holds any more when some is large
    // enough, else in new memory; in plain memory when it is small. A null image when
    // there is no memory.
    QImage image(QSize size, QImage::Format format);

    // Gives back the memory no image has held for `unused`; whether any is still kept.
    // Images may let go of their memory on any thread; this runs on the pool's.
    bool releaseUnusedFor(std::chrono::milliseconds unused);

    struct Block;

private:
    std::vector<std::shared_ptr<Block>> m_blocks;
};

} // namespace vorlix
