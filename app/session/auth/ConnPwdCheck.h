// The host's password check away from the UI thread. A bcrypt check costs a few hundred
// milliseconds at the highest cost a peer may ask for; on the UI thread the window would freeze
// for that long at every attempt.
#pragma once

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace app {

// Starts a check of a peer's proof against the plain password; the future yields whether the
// proof is right (verifyConnPwd).
using ConnPwdCheck = std::function<QFuture<bool>(QString plainPwd, QString hash)>;

// Runs the checks on worker threads of its own, one at a time: checks are paced already, and
// a queue keeps a burst of them from taking every core.
class ConnPwdChecker {
public:
    // pool: where the checks run; a pool of one thread owned by the checker when null.
    explicit ConnPwdChecker(QThreadPool* pool = nullptr);
    ConnPwdChecker(const ConnPwdChecker&) = delete;
    ConnPwdChecker& operator=(const ConnPwdChecker&) = delete;

    // A check holds nothing of the checker or of the caller: it may end after both are gone, and
    // its result then reaches only the future.
    QFuture<bool> check(QString plainPwd, QString hash);

private:
    QThreadPool ownPool_;
    QThreadPool* pool_;
};

// Waits for a check without blocking the event loop; nothing when the check was dropped before
// it gave a result.
QCoro::Task<std::optional<bool>> awaitCheck(QFuture<bool> check);

}  // namespace app
