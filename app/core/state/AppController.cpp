#include "app/core/state/AppController.h"

#include <QJsonDocument>
#include <QTimer>

#include "app/core/logging/AppLog.h"
#include "app/core/logging/LogCleanup.h"
#include "app/core/routing/Router.h"
#include "app/session/crypto/DeviceConfigStore.h"

namespace app {

namespace {

QVariantMap toVariantMap(const Json& value) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(value.dump())).toVariant().toMap();
}

}  // namespace

AppController::AppController(PrefsHelper& prefs, DeviceConfigStore* deviceConfig, QObject* parent)
    : Controller(parent), prefs_(prefs), deviceConfig_(deviceConfig) {}

void AppController::onStart() {
    loadLoginUser();
    // The cleanup runs on a later turn: the start does not wait for it.
    QTimer::singleShot(0, this, [] { deleteLogsOfBefore7Day(); });
}

void AppController::loadLoginUser() {
    AppLog::logger().debug("先走这里");
    const auto stored = prefs_.getJsonObject(prefs_keys::kLoginData);
    if (!stored) {
        return;
    }
    loginUser_ = *stored;
    if (stored->contains("appToken")) {
        setLoggedIn();
    }
    refresh();
}

void AppController::setLoggedIn() {
    if (!loggedIn_) {
        loggedIn_ = true;
        emit loggedInChanged();
    }
}

void AppController::setNickname(const QString& nickName) {
    loginUser_["nickName"] = nickName.toStdString();
    refresh();
}

void AppController::logout() {
    prefs_.removeLoginData();
    if (loggedIn_) {
        loggedIn_ = false;
        emit loggedInChanged();
    }
    if (router_) {
        router_->offAllNamed(QStringLiteral("/home"));
    }
}

bool AppController::loadPrivacyFlag() {
    const auto stored = prefs_.getJson(prefs_keys::kShowPrivacyDialog);
    const bool show = !(stored && stored->is_string() && stored->get<std::string>() == "false");
    showPrivacyDialog_ = show;
    AppLog::logger().debug("showPrivacyDialog: {}", show);
    return show;
}

void AppController::setThisDevice(Json device) {
    thisDevice_ = std::move(device);
    emit thisDeviceChanged();
}

QCoro::Task<> AppController::updateConnPwd(QString newPwd) {
    Json device = thisDevice_;
    device["connPwd"] = newPwd.toStdString();
    setThisDevice(device);
    if (deviceConfig_) {
        QPointer<AppController> self(this);
        co_await deviceConfig_->saveDeviceConfig(device);
        if (!self) {
            co_return;
        }
    }
    refresh();
}

QVariantMap AppController::loginUserMap() const {
    return toVariantMap(loginUser_);
}

QVariantMap AppController::thisDeviceMap() const {
    return toVariantMap(thisDevice_);
}

}  // namespace app
