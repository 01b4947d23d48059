#include "core/imaging/WorkPool.h"

#include <QCoreApplication>
#include <QString>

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

} // namespace vorlix
