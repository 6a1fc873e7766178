/*
 * Holds the state that outlives single pages and moves it between memory, the preferences and QML.
 * The loading methods read a stored value and cope with one that is missing or of the wrong kind.
 * Members are set before the signals go out, so a view that reads back in response sees the new
 * value. Coroutines that wait for other work hold a QPointer to this object and stop if it was
 * destroyed meanwhile.
 */
#include "app/core/state/AppController.h"

#include <QJsonDocument>
#include <QTimer>

#include "app/core/device/config/DeviceConfigStore.h"
#include "app/core/device/permissions/DevicePermissions.h"
#include "app/core/logging/AppLog.h"
#include "app/core/logging/LogCleanup.h"
#include "app/core/prefs/StoredLoginToken.h"
#include "app/core/routing/Router.h"

namespace app {

namespace {

// Goes through JSON text to get from the app's Json type to Qt's own; a value that is not an
// object comes out as an empty map.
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

// A missing or unreadable record returns early and leaves the current user and sign-in state as
// they were. A readable one without "appToken" fills in the user but signs nobody in.
void AppController::loadLoginUser() {
    AppLog::logger().debug("先走这里");
    const auto stored = prefs_.getJsonObject(prefs_keys::kLoginData);
    if (!stored) {
        return;
    }
    auto user = readRecord<LoginUser>(*stored);
    if (!user) {
        AppLog::logger().error("the stored login is unreadable ({}); read as absent", user.error);
        return;
    }
    loginUser_ = std::move(*user.value);
    if (loginUser_.appToken) {
        setLoggedIn();
    }
    refresh();
}

// Tests loggedIn_ first because loginUser_ keeps its values after logout(). With uid "42" the key
// is "42"; with a missing or empty uid it is the token.
QString AppController::accountKey() const {
    if (!loggedIn_) {
        return {};
    }
    const std::string& key = loginUser_.uid && !loginUser_.uid->empty()
                                 ? *loginUser_.uid
                                 : loginUser_.appToken.value_or(std::string());
    return QString::fromStdString(key);
}

void AppController::setLoggedIn() {
    if (!loggedIn_) {
        loggedIn_ = true;
        emit loggedInChanged();
    }
}

void AppController::setNickname(const QString& nickName) {
    loginUser_.nickName = nickName.toStdString();
    refresh();
}

// The sign-in state changes before the navigation, so whatever "/home" sets up already sees a
// signed-out app. Without a router, or once it is destroyed, the stack stays as it is.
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

// With nothing stored the dialog shows. The test needs a JSON string, so a stored boolean false
// shows it as well.
bool AppController::loadPrivacyFlag() {
    const auto stored = prefs_.getJson(prefs_keys::kShowPrivacyDialog);
    const bool show = !(stored && stored->is_string() && stored->get<std::string>() == "false");
    showPrivacyDialog_ = show;
    AppLog::logger().debug("showPrivacyDialog: {}", show);
    return show;
}

// Absent info clears the role. The whole user record is written, so the next loadLoginUser() reads
// the role back with the rest.
void AppController::updateUserFromInfo(const std::optional<UserInfo>& userInfo) {
    loginUser_.authorityId = userInfo ? userInfo->authorityId : std::nullopt;
    prefs_.setJson(prefs_keys::kLoginData, writeRecord(loginUser_));
}

QCoro::Task<> AppController::loadUpgradeDialogTime() {
    AppLog::logger().debug("showUpgradeDialogTime");
    // A value that is not a string is taken as its JSON text: a stored number 20240101 becomes
    // "20240101". With nothing stored the date keeps its present value.
    if (const std::optional<Json> stored = prefs_.getJson(prefs_keys::kShowUpgradeDialog)) {
        upgradeDialogDate_ = stored->is_string()
                                 ? QString::fromStdString(stored->get<std::string>())
                                 : QString::fromStdString(stored->dump());
    }
    AppLog::logger().debug("{}", upgradeDialogDate_.toStdString());
    co_return;
}

void AppController::storeUpgradeCheckTime(const QString& time) {
    upgradeDialogDate_ = time;
    prefs_.setJson(prefs_keys::kShowUpgradeDialog, time.toStdString());
}

void AppController::loadServiceWarningFlag() {
    const std::optional<Json> stored = prefs_.getJson(prefs_keys::kShowStartServerWarning);
    showStartWarning_ = !(stored && stored->is_string() && stored->get<std::string>() == "false");
    AppLog::logger().debug("showStartWarning: {}", showStartWarning_);
}

// Stored as text rather than a JSON boolean, because loadServiceWarningFlag() reads anything but a
// string as true.
void AppController::setShowStartWarning(bool show) {
    showStartWarning_ = show;
    prefs_.setJson(prefs_keys::kShowStartServerWarning, show ? "true" : "false");
}

void AppController::setThisDevice(DeviceRecord device) {
    thisDevice_ = std::move(device);
    emit thisDeviceChanged();
}

// Views see the new password before the save has finished. Without a config store the change lives
// in memory only. The parameter is a copy because a coroutine can outlast its caller's string.
QCoro::Task<> AppController::updateConnPwd(QString newPwd) {
    DeviceRecord device = thisDevice_;
    device.connPwd = newPwd.toStdString();
    setThisDevice(device);
    if (deviceConfig_) {
        QPointer<AppController> self(this);
        co_await deviceConfig_->saveDeviceConfig(writeRecord(device));
        if (!self) {
            co_return;
        }
    }
    refresh();
}

std::optional<std::string> AppController::storedToken() const {
    return storedLoginToken(prefs_);
}

QCoro::Task<> AppController::loadDevicePermission() {
    AppLog::logger().debug("获取getDevicePermission权限配置");
    std::optional<Json> stored = prefs_.getJson(prefs_keys::kDevicePermission);
    if (stored && !stored->is_object()) {
        AppLog::logger().error("the stored device permission is not a map ({}); the defaults apply",
                               stored->dump());
        stored.reset();
    }
    setDevicePermission(stored ? std::move(*stored) : defaultDevicePermission());
    AppLog::logger().debug("devicePermission: {}", devicePermission_->dump());
    co_return;
}

QCoro::Task<> AppController::toggleDevicePermission(QString key) {
    AppLog::logger().debug("设置DevicePermission权限配置");
    const std::string name = key.toStdString();
    if (!isDevicePermissionKey(name)) {
        AppLog::logger().warn("not a device permission: \"{}\"; nothing changes", name);
        co_return;
    }
    // The toggle below dereferences the flags, and loadDevicePermission() always leaves a value
    // there: the stored map or the defaults.
    if (!devicePermission_) {
        QPointer<AppController> self(this);
        co_await loadDevicePermission();
        if (!self) {
            co_return;
        }
    }
    Json permission = toggledPermission(*devicePermission_, name);
    AppLog::logger().debug("devicePermission: {}", permission.dump());
    // A failed write is only logged; the flags still change for this run.
    if (!prefs_.setJson(prefs_keys::kDevicePermission, permission)) {
        AppLog::logger().error("the device permission could not be stored");
    }
    setDevicePermission(std::move(permission));
}

// Dropping the returned task does not cancel it: a QCoro task starts when called and runs on
// without its handle.
void AppController::requestDevicePermissionToggle(const QString& key) {
    toggleDevicePermission(key);
}

void AppController::setDevicePermission(Json permission) {
    devicePermission_ = std::move(permission);
    refresh();
    emit devicePermissionChanged();
}

QVariantMap AppController::devicePermissionMap() const {
    return devicePermission_ ? toVariantMap(*devicePermission_) : QVariantMap();
}

QVariantList AppController::devicePermissionRows() const {
    return devicePermission_ ? permissionRowsForView(*devicePermission_, kDesktopPlatform)
                             : QVariantList();
}

QVariantMap AppController::loginUserMap() const {
    return toVariantMap(writeRecord(loginUser_));
}

QVariantMap AppController::thisDeviceMap() const {
    return toVariantMap(writeRecord(thisDevice_));
}

}  // namespace app
