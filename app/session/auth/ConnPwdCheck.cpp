#include "app/session/auth/ConnPwdCheck.h"

#include <qcoro/qcorosignal.h>
#include <QFutureWatcher>
#include <QPromise>
#include <memory>

#include "app/session/auth/ConnPwdHash.h"

namespace app {

ConnPwdChecker::ConnPwdChecker(QThreadPool* pool) : pool_(pool ? pool : &ownPool_) {
    ownPool_.setMaxThreadCount(1);
}

QFuture<bool> ConnPwdChecker::check(QString plainPwd, QString hash) {
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    // The task owns copies of both texts: nothing it touches belongs to the caller.
    pool_->start([promise, plainPwd = std::move(plainPwd), hash = std::move(hash)] {
        promise->addResult(verifyConnPwd(plainPwd, hash));
        promise->finish();
    });
    return future;
}

QCoro::Task<std::optional<bool>> awaitCheck(QFuture<bool> check) {
    if (!check.isFinished()) {
        // The watcher reports a future that finished meanwhile too, through the event loop.
        QFutureWatcher<bool> watcher;
        watcher.setFuture(check);
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    }
    if (check.isCanceled() || check.resultCount() == 0) {
        co_return std::nullopt;
    }
    co_return check.result();
}

}  // namespace app
