#include "app/support/HeapTrimmer.h"

#include <malloc.h>

namespace vorlix {

HeapTrimmer::HeapTrimmer(std::chrono::milliseconds delay)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    QObject::connect(&m_timer, &QTimer::timeout, [] { malloc_trim(0); });
}

void HeapTrimmer::workEnded() { m_timer.start(); }

} // namespace vorlix
