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

#include <functional>
#include <memory>
#include <optional>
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

// Runs `work` so that Qt's image functions it calls (scaling, converting, drawing) do all
// their work on one thread. Qt cuts a large one into pieces for its global pool and waits
// for them; the interface thread's drawing waits in the same queue, so thousands of pieces
// of a picture being reduced on the work pool held its paints for seconds. Off the
// interface thread `work` runs on a thread of Qt's pool, added to that pool for the while
// (a thread of the pool keeps its pieces to itself), and the calling thread waits for it;
// on the interface thread, which hands out only the pieces of what it draws, it runs there.
void runKeepingQtsPoolFree(const std::function<void()>& work);

template <typename Work>
std::invoke_result_t<Work&> keepingQtsPoolFree(Work work)
{
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        runKeepingQtsPoolFree(work);
    } else {
        std::optional<Result> result;
        runKeepingQtsPoolFree([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace vorlix
