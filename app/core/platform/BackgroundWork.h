// Work that must not hold up the UI thread (disk reads and writes, hashing): it runs on a thread
// pool and the awaiting coroutine resumes on the UI thread with the result. The work gets only
// what it captured by value; it must not touch app objects, which live on the UI thread.
#pragma once

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace app {

// Starts work on the pool; the future holds its result once it has run.
template <typename Work>
QFuture<std::invoke_result_t<Work>> startInBackground(QThreadPool& pool, Work work) {
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

// Waits on the UI thread for a future; nothing when it was cancelled or gave no result.
template <typename Result>
QCoro::Task<std::optional<Result>> awaitBackground(QFuture<Result> future) {
    if (!future.isFinished()) {
        // The watcher reports a future that finished meanwhile too, through the event loop.
        QFutureWatcher<Result> watcher;
        watcher.setFuture(future);
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    }
    if (future.isCanceled() || future.resultCount() == 0) {
        co_return std::nullopt;
    }
    co_return future.result();
}

// Runs work on the pool and waits for its result.
template <typename Work>
QCoro::Task<std::optional<std::invoke_result_t<Work>>> runInBackground(QThreadPool& pool,
                                                                       Work work) {
    return awaitBackground(startInBackground(pool, std::move(work)));
}

}  // namespace app
