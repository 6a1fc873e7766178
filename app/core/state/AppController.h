// The app's state across all screens: sign-in state and user, this device's record, the device
// permission flags and the flags read from the preferences at start. Permanent for the run.
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <utility>

#include "app/core/models/AccountModels.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/Controller.h"
#include "app/core/routing/Router.h"
#include "app/core/state/StartSequenceState.h"

namespace app {

class DeviceConfigStore;

class AppController : public Controller {
    Q_OBJECT
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY loggedInChanged)
    Q_PROPERTY(QVariantMap loginUser READ loginUserMap NOTIFY refreshed)
    Q_PROPERTY(QVariantMap thisDevice READ thisDeviceMap NOTIFY thisDeviceChanged)
    // The permission flags ({} until loaded), whether they were loaded, and the rows the
    // permission panel shows on this platform ({key, label, on} each; none until loaded).
    Q_PROPERTY(QVariantMap devicePermission READ devicePermissionMap NOTIFY devicePermissionChanged)
    Q_PROPERTY(
        bool devicePermissionLoaded READ devicePermissionLoaded NOTIFY devicePermissionChanged)
    Q_PROPERTY(
        QVariantList devicePermissionRows READ devicePermissionRows NOTIFY devicePermissionChanged)
public:
    AppController(PrefsHelper& prefs, DeviceConfigStore* deviceConfig, QObject* parent = nullptr);

    // The navigation that logout uses; set once the root view has its router.
    void attachRouter(Router* router) { router_ = router; }

    // Start: the stored user, then the cleanup of old log files (not waited for).
    void onStart() override;

    bool loggedIn() const { return loggedIn_; }
    const LoginUser& loginUser() const { return loginUser_; }
    const DeviceRecord& thisDevice() const { return thisDevice_; }
    const std::optional<Json>& devicePermission() const { return devicePermission_; }
    const QString& upgradeDialogDate() const { return upgradeDialogDate_; }
    bool showStartWarning() const { return showStartWarning_; }
    std::optional<bool> showPrivacyDialog() const { return showPrivacyDialog_; }

    // Reads "login_data": when stored it becomes the user; "appToken" in it signs the user in.
    void loadLoginUser();
    void setLoggedIn();
    void setNickname(const QString& nickName);
    // Forgets the stored login, signs out and leaves only "/home" on the stack.
    void logout();
    // Reads "showPrivacyDialog": only the text "false" means the consent was given.
    bool loadPrivacyFlag();
    // The home page's start sequence across the home pages of the run.
    StartSequenceState& startSequence() { return startSequence_; }
    // Who this device is registered for: the signed-in user's uid (the token when there is no
    // uid), the empty text when signed out.
    QString accountKey() const;
    // Reads "showUpgradeDialog": a stored value becomes the date of the last upgrade check.
    QCoro::Task<> loadUpgradeDialogTime();
    // Stores the time of an upgrade check under "showUpgradeDialog"; it is the last one from now.
    void storeUpgradeCheckTime(const QString& time);
    // Reads "showStartTMServerWarning": only the text "false" turns the host-service warning off.
    void loadServiceWarningFlag();
    // Sets the host-service warning flag and stores it as the text "true" or "false".
    void setShowStartWarning(bool show);
    void setThisDevice(DeviceRecord device);
    // Takes the account record's role into the user and stores the user under "login_data".
    void updateUserFromInfo(const std::optional<UserInfo>& userInfo);
    // Puts a new connection password into this device's record and stores the record.
    QCoro::Task<> updateConnPwd(QString newPwd);

    // Reads "device_permission" into the permission flags; the defaults apply while nothing
    // usable is stored (they are not written back).
    QCoro::Task<> loadDevicePermission();
    // Flips one of the seven flags and stores the whole map. An unknown key is logged and
    // ignored. Before the first load the flags are loaded first.
    QCoro::Task<> toggleDevicePermission(QString key);
    // The view's entry to toggleDevicePermission: starts it and returns at once.
    Q_INVOKABLE void requestDevicePermissionToggle(const QString& key);
    bool devicePermissionLoaded() const { return devicePermission_.has_value(); }

    // The account may have changed on the server (a sign-in, a deletion): the pages that show it
    // fetch it again.
    void requestAccountRefresh() { emit accountRefreshRequested(); }
    // The token of the stored login, if any.
    std::optional<std::string> storedToken() const;

    QVariantMap loginUserMap() const;
    QVariantMap thisDeviceMap() const;
    QVariantMap devicePermissionMap() const;
    QVariantList devicePermissionRows() const;

signals:
    void loggedInChanged();
    void thisDeviceChanged();
    void devicePermissionChanged();
    void accountRefreshRequested();

private:
    PrefsHelper& prefs_;
    DeviceConfigStore* deviceConfig_;
    QPointer<Router> router_;

    LoginUser loginUser_;
    bool loggedIn_ = false;
    DeviceRecord thisDevice_;
    std::optional<Json> devicePermission_;
    QString upgradeDialogDate_ = QStringLiteral("0000-00-00");
    bool showStartWarning_ = true;
    StartSequenceState startSequence_;
    std::optional<bool> showPrivacyDialog_;

    void setDevicePermission(Json permission);
};

}  // namespace app
