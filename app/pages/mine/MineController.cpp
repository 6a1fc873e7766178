/*
 * Fetches the signed-in user's account record and feeds it to both the page and the app state. The
 * page's start and the app state's accountRefreshRequested lead to refreshUserInfo, which keeps
 * the answer for accountMap and hands a good record on. The display name and menu are not cached
 * here: they are worked out from the app state at each read, and userChanged tells the page to
 * read them again.
 */
#include "app/pages/mine/MineController.h"

#include <QJsonDocument>
#include <QPointer>

#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/pages/mine/MineRules.h"

namespace app {

MineController::MineController(AppController& appController, ApiClient& api)
    : appController_(appController), api_(api) {
    connect(&appController_, &AppController::loggedInChanged, this, &MineController::userChanged);
    connect(&appController_, &AppController::refreshed, this, &MineController::userChanged);
    connect(&appController_, &AppController::accountRefreshRequested, this,
            [this] { refreshUserInfo(); });
}

QString MineController::displayName() const {
    return mineDisplayName(appController_.loggedIn(), appController_.loginUser());
}

QVariantList MineController::menuEntries() const {
    QVariantList entries;
    for (const MineMenuEntry& entry : mineMenuEntries(appController_.loginUser())) {
        entries.append(QVariantMap{{QStringLiteral("label"), entry.label},
                                   {QStringLiteral("route"), entry.route}});
    }
    return entries;
}

void MineController::onStart() {
    refreshUserInfo();
}

// Signed out gives nullopt, which keeps refreshUserInfo from sending a request and makes an answer
// that arrives after a sign-out fail its token comparison.
std::optional<std::string> MineController::currentToken() const {
    if (!appController_.loggedIn()) {
        return std::nullopt;
    }
    return appController_.storedToken();
}

QCoro::Task<> MineController::refreshUserInfo() {
    const std::optional<std::string> token = currentToken();
    if (!token) {
        co_return;
    }
    // The page can be closed while the request is out, so this guard is tested before members are
    // touched again.
    QPointer<MineController> self(this);
    const std::optional<Json> answer = co_await api::getUserInfo(api_);
    if (!self || !answer) {
        co_return;
    }
    auto response = readRecord<UserInfoResponse>(*answer);
    if (!response) {
        AppLog::logger().error("account answer unreadable: {}", response.error);
        co_return;
    }
    if (currentToken() != token) {
        AppLog::logger().info("account answer for a login that is gone; ignored");
        co_return;
    }
    accountAnswer_ = std::move(*response.value);
    emit accountChanged();
    const std::optional<UserInfo>& userInfo =
        accountAnswer_->data ? accountAnswer_->data->userInfo : std::nullopt;
    // The answer is already stored and announced whatever its code; only code 0 with a record
    // reaches the login.
    if (accountAnswer_->code == 0 && userInfo) {
        appController_.updateUserFromInfo(userInfo);
    }
}

QVariantMap MineController::accountMap() const {
    if (!accountAnswer_) {
        return {};
    }
    // Going through JSON text turns nested records into nested maps that QML can read.
    const std::string text = writeRecord(*accountAnswer_).dump();
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).toVariant().toMap();
}

}  // namespace app
