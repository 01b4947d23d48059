#pragma once
// A helper thread woken by a thread busy on one processor is at times put on that same
// processor by the scheduler, and left there for tens of milliseconds while another
// processor idles: on a machine of two processors, every other PNG encoding after a pause
// ran its two threads on one processor and took twice its time. A helper that finds itself
// on its waker's processor steps off it while it works.

#include <sched.h>

namespace vorlix {

// Keeps the calling thread off `processor` while it lives, when the thread runs there and
// may run elsewhere; its processors are as before afterwards.
class AwayFromProcessor {
public:
    explicit AwayFromProcessor(int processor)
    {
        if (processor < 0 || sched_getcpu() != processor || sched_getaffinity(0, sizeof m_allowed, &m_allowed) != 0)
            return;
        cpu_set_t others = m_allowed;
        CPU_CLR(processor, &others);
        m_moved = CPU_COUNT(&others) > 0 && sched_setaffinity(0, sizeof others, &others) == 0;
    }
    ~AwayFromProcessor()
    {
        if (m_moved)
            sched_setaffinity(0, sizeof m_allowed, &m_allowed);
    }
    AwayFromProcessor(const AwayFromProcessor&) = delete;
    AwayFromProcessor& operator=(const AwayFromProcessor&) = delete;

    bool moved() const { return m_moved; }

private:
    cpu_set_t m_allowed{};
    bool m_moved = false;
};

} // namespace vorlix
