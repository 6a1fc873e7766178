#include "app/session/auth/ConnPwdCheck.h"

#include "app/core/platform/BackgroundWork.h"
#include "app/session/auth/ConnPwdHash.h"

namespace app {

ConnPwdChecker::ConnPwdChecker(QThreadPool* pool) : pool_(pool ? pool : &ownPool_) {
    ownPool_.setMaxThreadCount(1);
}

QFuture<bool> ConnPwdChecker::check(QString plainPwd, QString hash) {
    // The work owns copies of both texts: nothing it touches belongs to the caller.
    return startInBackground(*pool_, [plainPwd = std::move(plainPwd), hash = std::move(hash)] {
        return verifyConnPwd(plainPwd, hash);
    });
}

QCoro::Task<std::optional<bool>> awaitCheck(QFuture<bool> check) {
    return awaitBackground(std::move(check));
}

}  // namespace app
