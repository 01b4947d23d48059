#pragma once
// Every thread of the work pool kept busy while it lives, so that work started meanwhile
// waits its turn: a test sees what the interface does before that work has run, however
// fast the machine would have run it.

#include "core/imaging/WorkPool.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vorlix::test {

class BusyWorkPool {
public:
    BusyWorkPool()
    {
        for (int i = 0; i < workPool().maxThreadCount(); ++i)
            workPool().start([gate = m_gate] {
                std::unique_lock lock(gate->mutex);
                gate->opened.wait(lock, [&] { return gate->open; });
            });
    }
    ~BusyWorkPool() { release(); }
    BusyWorkPool(const BusyWorkPool&) = delete;
    BusyWorkPool& operator=(const BusyWorkPool&) = delete;

    // Lets the pool's threads go to the work waiting for them.
    void release()
    {
        {
            const std::lock_guard lock(m_gate->mutex);
            m_gate->open = true;
        }
        m_gate->opened.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

} // namespace vorlix::test
