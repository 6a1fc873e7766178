/*
 * Presents the signed-in account and carries out sign-out and account deletion. The names are not
 * stored here: each read asks the app state, and its refreshed signal is passed on as
 * accountChanged so that the page reads them again. Deletion is a coroutine that keeps deleting_
 * true while the request is under way.
 */
#include "app/pages/account/settings/AccountSettingsController.h"

#include <QPointer>

#include "app/core/api/Endpoints.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/pages/account/settings/AccountFieldRules.h"
#include "app/pages/account/settings/DeletionNotice.h"

namespace app {

AccountSettingsController::AccountSettingsController(AppController& appController, ApiClient& api,
                                                     Notifier& notifier)
    : appController_(appController), api_(api), notifier_(notifier) {
    connect(&appController_, &Controller::refreshed, this,
            &AccountSettingsController::accountChanged);
}

QString AccountSettingsController::userName() const {
    return shownUserName(appController_.loginUser());
}

QString AccountSettingsController::nickName() const {
    return shownNickname(appController_.loginUser());
}

void AccountSettingsController::logout() {
    appController_.logout();
}

void AccountSettingsController::confirmDeletion() {
    // deleteAccount() sets deleting_ before it first suspends, so a second tap already finds it
    // true.
    if (!deleting_) {
        deleteAccount();
    }
}

void AccountSettingsController::setDeleting(bool deleting) {
    if (deleting_ != deleting) {
        deleting_ = deleting;
        emit deletingChanged();
    }
}

QCoro::Task<> AccountSettingsController::deleteAccount() {
    // The app-wide services outlive this controller; the steps after the answer use only them
    // unless the controller is still there.
    AppController& appController = appController_;
    Notifier& notifier = notifier_;
    QPointer<AccountSettingsController> self(this);
    setDeleting(true);
    const std::optional<Json> answer = co_await api::deleteUser(api_);
    // Reset before the answer is examined, so that the user can try again after a request that
    // brought none.
    if (self) {
        setDeleting(false);
    }
    if (!answer) {
        co_return;
    }
    // Any answer gets this far: its code only picks the notice's title, and the sign-out follows
    // either way.
    const DeletionNotice notice = deletionNoticeFor(*answer);
    notifier.showSnack(notice.title, notice.text);
    if (self) {
        emit deletionFinished();
    }
    // The sign-out replaces every route, this one included: nothing below touches the controller.
    appController.logout();
    appController.requestAccountRefresh();
}

}  // namespace app
