#include "app/pages/account/settings/EditNicknameController.h"

#include <QPointer>

#include "app/core/api/Endpoints.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/pages/account/settings/AccountFieldRules.h"
#include "app/pages/account/settings/LoginRefresh.h"
#include "app/pages/account/settings/StoredLogin.h"

namespace app {

EditNicknameController::EditNicknameController(AppController& appController, ApiClient& api,
                                               PrefsHelper& prefs, Notifier& notifier,
                                               Router& router)
    : appController_(appController),
      api_(api),
      prefs_(prefs),
      notifier_(notifier),
      router_(router) {}

void EditNicknameController::onStart() {
    Controller::onStart();
    setNickName(QString());
}

void EditNicknameController::setNickName(const QString& text) {
    if (nickName_ != text) {
        nickName_ = text;
        emit nickNameChanged();
    }
}

void EditNicknameController::submit() {
    submitChange();
}

QCoro::Task<> EditNicknameController::submitChange() {
    if (submitting_) {
        co_return;
    }
    if (!isAcceptableEntry(nickName_)) {
        notifier_.showInfoToast(QStringLiteral("昵称不符合规范，请重新输入"));
        setNickName(QString());
        co_return;
    }
    const QString nickName = nickName_;
    AppController& appController = appController_;
    ApiClient& api = api_;
    PrefsHelper& prefs = prefs_;
    submitting_ = true;
    QPointer<EditNicknameController> self(this);
    // Only an accepted answer (code 200) comes back.
    const std::optional<Json> answer = co_await api::changeNickname(api, nickName);
    if (self) {
        submitting_ = false;
    }
    if (!answer) {
        co_return;
    }
    appController.setNickname(nickName);
    storeNickname(prefs, nickName);
    refreshLogin(api, prefs);  // runs on in the background
    if (!self) {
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
