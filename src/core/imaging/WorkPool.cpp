#include "core/imaging/WorkPool.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <mutex>

using namespace Qt::StringLiterals;

namespace vorlix {

QThreadPool& workPool()
{
    static QThreadPool pool;
    // Waited for as the application object goes, as Qt waits for its own pool then.
    static const bool waitedForAtTheEnd = [] {
        pool.setObjectName(u"vorlix-work"_s);
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    Q_UNUSED(waitedForAtTheEnd);
    return pool;
}

void runKeepingQtsPoolFree(const std::function<void()>& work)
{
    QThreadPool& qt = *QThreadPool::globalInstance();
    const QCoreApplication* application = QCoreApplication::instance();
    const QThread* here = QThread::currentThread();
    if ((application && here == application->thread()) || qt.contains(here)) {
        work();
        return;
    }
    // The thread taken counts among the pool's active ones: the pool grows by one while it
    // works, so what the interface thread draws finds as many threads free as before.
    static std::mutex counting;
    const auto grow = [&qt](int by) {
        const std::lock_guard lock(counting);
        qt.setMaxThreadCount(qt.maxThreadCount() + by);
    };
    grow(1);
    QSemaphore done;
    qt.reserveThread();
    qt.startOnReservedThread([&] {
        work();
        done.release();
    });
    done.acquire();
    grow(-1);
}

} // namespace vorlix
