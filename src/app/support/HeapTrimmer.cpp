#include "app/support/HeapTrimmer.h"

#include <QPixmapCache>

#include <malloc.h>

namespace vorlix {

namespace {

// More than any work of the program frees at once.
constexpr int keptUntilTrimBytes = 1 << 30;
// glibc's largest: a 5K screen picture is mapped on its own, a band's buffers are not.
constexpr int ownMappingBytes = 32 << 20;

} // namespace

void HeapTrimmer::useOneHeap()
{
    // glibc gives each thread that allocates under contention a heap of its own and
    // trims only the main one to the end: the threads that compress a PNG's bands would
    // each keep the few megabytes their bands took. Their allocations are few and large,
    // so sharing one heap costs them nothing worth measuring.
    mallopt(M_ARENA_MAX, 1);
    // Left to itself, glibc also gives back the heap's top as soon as a block there is
    // freed, and maps blocks of its choosing on their own, unmapped when freed: one heap
    // for all threads then hands memory back and forth within a single capture, and each
    // page it touches anew costs a fault (a third of a 5K capture's time on a virtual
    // machine). Freed memory stays in the heap instead, until the trim after the work.
    mallopt(M_TRIM_THRESHOLD, keptUntilTrimBytes);
    mallopt(M_MMAP_THRESHOLD, ownMappingBytes);
}

HeapTrimmer::HeapTrimmer(std::chrono::milliseconds afterWork) : m_afterWork(afterWork)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &HeapTrimmer::trim);
}

void HeapTrimmer::workEnded() { trimAfter(m_afterWork); }

void HeapTrimmer::trimAfter(std::chrono::milliseconds delay)
{
    if (!m_timer.isActive() || m_timer.remainingTimeAsDuration() < delay)
        m_timer.start(delay);
}

void HeapTrimmer::trim()
{
    // Qt's styles keep the pieces of controls they drew under their palette's key: the
    // buttons of each quick preview, a window with a palette of its own, add theirs until
    // the cache's 10 MB are full.
    QPixmapCache::clear();
    malloc_trim(0);
}

} // namespace vorlix
