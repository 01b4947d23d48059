#include "core/imaging/WorkPool.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace vorlix {

QThreadPool& workPool()
{
    static QThreadPool pool;
    static const bool prepared = [] {
        pool.setObjectName(u"vorlix-work"_s);
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    Q_UNUSED(prepared);
    return pool;
}

} // namespace vorlix
