// What the "本机" tab does: copies this device's ID and connection password, switches the host
// service and gives this device a new connection password.
//
// A new password takes effect at once in the session controller; then this device's record is
// stored with the password and its bcrypt hash ("cryptConnPwd") and sent to the account server, so
// that neither the next start nor the server brings the old password back. One write runs at a
// time and always writes the newest password: a password made while a write is under way replaces
// the one being written, and the write goes on with it. A password the server did not take (no
// answer, or an error) is sent again every resend interval until it does.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/models/DeviceModels.h"
#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;
class AppController;
class DeviceConfigStore;
class Notifier;
class SessionController;
struct AppServices;

class ThisDeviceActions : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /home route")
public:
    using ClipboardWriter = std::function<void(const QString&)>;
    // Yields a whole number from 0 to kConnPwdCount - 1, every value equally likely.
    using RandomSource = std::function<int()>;

    // Connection passwords are the kConnPwdCount whole numbers from kLowestConnPwd on: 100 to 998.
    static constexpr int kLowestConnPwd = 100;
    static constexpr int kConnPwdCount = 899;
    // How often a password the server has not taken yet is sent again.
    static constexpr int kResendIntervalMs = 10000;

    // deviceConfig stores this device's record (null: nothing can be stored, every renewal
    // reports a failed store). writeClipboard defaults to the system clipboard, drawRandom to the
    // system's cryptographically secure generator.
    ThisDeviceActions(AppController& appController, SessionController& session, ApiClient& api,
                      Notifier& notifier, DeviceConfigStore* deviceConfig,
                      ClipboardWriter writeClipboard = {}, RandomSource drawRandom = {},
                      int resendIntervalMs = kResendIntervalMs, QObject* parent = nullptr);

    // A new connection password: uniformly one of 100 .. 998.
    int randomConnPwd() const;

    // Puts the text on the clipboard and says so.
    Q_INVOKABLE void copyToClipboard(const QString& text);

    // Starts renewConnPwd (the button "new password").
    Q_INVOKABLE void regenerateConnPwd();
    // Gives this device a new connection password (see the file comment). The task ends when the
    // write it started has written the newest password; when a write was already under way it
    // ends at once, leaving its password to that write.
    QCoro::Task<> renewConnPwd();

    // A stored password waits to be sent to the server again.
    bool resendPending() const { return resend_.isActive(); }

    // The host service switch: on (the warning dialog may be asked for first) and off.
    Q_INVOKABLE void startService();
    Q_INVOKABLE void stopService();

    // The device ID as the page shows it: digits in groups of three.
    Q_INVOKABLE QString groupDigits(const QString& deviceId) const;

private:
    struct NewConnPwd {
        quint64 generation = 0;
        QString password;
        std::optional<QString> hash;  // bcrypt; nothing when hashing failed
    };

    // The record with the password and its hash (none when hashing failed).
    static DeviceRecord withConnPwd(DeviceRecord device, const NewConnPwd& pwd);
    // Writes until the newest password is stored and sent.
    QCoro::Task<> writeNewestConnPwd();
    // Stores this device's record with the password and its hash; yields whether it was stored.
    QCoro::Task<bool> storeConnPwd(NewConnPwd wanted);
    // Sends this device's record until the server has taken the newest written password; one
    // send at a time, and a refused send leaves the rest to the resend timer.
    QCoro::Task<> sendNewestToServer();

    QPointer<AppController> appController_;
    QPointer<SessionController> session_;
    QPointer<ApiClient> api_;
    QPointer<Notifier> notifier_;
    DeviceConfigStore* deviceConfig_;
    ClipboardWriter writeClipboard_;
    RandomSource drawRandom_;

    NewConnPwd newest_;
    quint64 writtenGeneration_ = 0;
    quint64 sentGeneration_ = 0;
    bool writing_ = false;
    bool sending_ = false;
    QTimer resend_;
};

// The tab's actions over the app's services (the session controller and the device config store
// must be set).
std::unique_ptr<ThisDeviceActions> makeThisDeviceActions(AppServices& services);

}  // namespace app
