#include "app/support/HeapTrimmer.h"

#include <malloc.h>

namespace vorlix {

HeapTrimmer::HeapTrimmer(std::chrono::milliseconds delay)
{
    // Blocks of a megabyte and more (pictures, PNG bands) are mapped on their own and
    // given back when freed. Left to itself glibc raises this threshold to the largest
    // block freed so far, and then keeps twice that much at the top of every thread's
    // heap, where trimming does not reach.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    QObject::connect(&m_timer, &QTimer::timeout, [] { malloc_trim(0); });
}

void HeapTrimmer::workEnded() { m_timer.start(); }

} // namespace vorlix
