/*
 * Keeps the two passwords as typed and sends the change in one coroutine. The setters emit only on
 * a real difference, so a field that writes its own value back starts no signal loop. submit()
 * starts submitChange() and drops the returned task, and the coroutine runs on by itself after the
 * tap has returned. submitting_ is raised just before the request and lowered as soon as the
 * answer is in, so one request at most is under way for a controller.
 */
#include "app/pages/account/settings/EditPasswordController.h"

#include <QPointer>

#include "app/core/api/Endpoints.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/pages/account/settings/AccountFieldRules.h"

namespace app {

EditPasswordController::EditPasswordController(AppController& appController, ApiClient& api,
                                               Notifier& notifier, Router& router)
    : appController_(appController), api_(api), notifier_(notifier), router_(router) {}

void EditPasswordController::onStart() {
    Controller::onStart();
    setCurrentPassword(QString());
    setNewPassword(QString());
    if (!obscured_) {
        obscured_ = true;
        emit obscuredChanged();
    }
}

void EditPasswordController::setCurrentPassword(const QString& text) {
    if (currentPassword_ != text) {
        currentPassword_ = text;
        emit currentPasswordChanged();
    }
}

void EditPasswordController::setNewPassword(const QString& text) {
    if (newPassword_ != text) {
        newPassword_ = text;
        emit newPasswordChanged();
    }
}

void EditPasswordController::toggleObscured() {
    obscured_ = !obscured_;
    emit obscuredChanged();
}

void EditPasswordController::submit() {
    submitChange();
}

QCoro::Task<> EditPasswordController::submitChange() {
    if (submitting_) {
        co_return;
    }
    // Only the new password is checked here; the current one goes out as typed, and the server
    // decides about it.
    if (!isAcceptableEntry(newPassword_)) {
        notifier_.showInfoToast(QStringLiteral("密码不符合规范，请重新输入"));
        setNewPassword(QString());
        co_return;
    }
    const auto& userName = appController_.loginUser().userName;
    const QString username = userName ? QString::fromStdString(*userName) : QString();
    submitting_ = true;
    // The controller can be destroyed during the wait. The QPointer then turns null, and no member
    // may be touched after that.
    QPointer<EditPasswordController> self(this);
    // Only a success answer (code 0) comes back.
    const std::optional<Json> answer =
        co_await api::changePassword(api_, username, currentPassword_, newPassword_);
    if (!self) {
        co_return;
    }
    // Lowered before the answer is looked at, so a rejected change can be submitted again with the
    // fields still filled.
    submitting_ = false;
    if (!answer) {
        co_return;
    }
    notifier_.showToast(QStringLiteral("修改成功!"));
    // Back only while this page is the top one: a page opened on top meanwhile (the login page of
    // a reload answer) must not be the one that closes.
    if (router_.currentRoute() == QLatin1String(kRoute)) {
        router_.back();
    }
}

}  // namespace app
