#pragma once
// The threads long work runs on: encoding pictures, filling the clipboard, exporting,
// writing and reading the history, recognising text, loading a shot. Never Qt's global
// pool (QThreadPool::globalInstance()), which Qt's own drawing uses to convert and scale
// images in bands while the interface thread waits for them: long work queued there
// held a dialog's drawing for tens of seconds on two processors.
//
// One pool for the whole program, like Qt's, made on first use with a thread per
// processor. It is waited for as the application object goes, as Qt's is, so work
// begun is finished. A task may start helpers on it and do their share itself when none
// is free (the PNG encoder does): it never waits for a task that has not started.

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace vorlix {

QThreadPool& workPool();

// The result of `work`, done on the work pool; a coroutine awaits it (QCoroFuture).
template <typename Work>
QFuture<std::invoke_result_t<Work&>> onWorkPool(Work work)
{
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    workPool().start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

// `work` done on the work pool, then `done` given its result on the application object's
// thread, the interface thread. The answer goes through the application object, which
// outlives every worker, so `done` is called whatever has gone meanwhile: it looks there
// whether what it reaches is still alive.
template <typename Work, typename Done>
void onWorkPoolThenHere(Work work, Done done)
{
    workPool().start([work = std::move(work), done = std::move(done)]() mutable {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done = std::move(done), result = work()]() mutable { done(std::move(result)); }, Qt::QueuedConnection);
    });
}

} // namespace vorlix
