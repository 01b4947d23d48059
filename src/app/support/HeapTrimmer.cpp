#include "app/support/HeapTrimmer.h"

#include <malloc.h>

namespace vorlix {

void HeapTrimmer::useOneHeap()
{
    // glibc gives each thread that allocates under contention a heap of its own and
    // trims only the main one to the end: the threads that compress a PNG's bands would
    // each keep the few megabytes their bands took. Their allocations are few and large,
    // so sharing one heap costs them nothing worth measuring.
    mallopt(M_ARENA_MAX, 1);
}

HeapTrimmer::HeapTrimmer(std::chrono::milliseconds delay)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    QObject::connect(&m_timer, &QTimer::timeout, [] { malloc_trim(0); });
}

void HeapTrimmer::workEnded() { m_timer.start(); }

} // namespace vorlix
