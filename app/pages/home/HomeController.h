// The connect tab's controller. Its start runs the app's start sequence: this device is
// registered with the account server and signalling starts, the device permissions and the
// stored flags are loaded, and 2 s later the host service is checked. The steps done are kept in
// the app-state controller, so a home page that replaces this one (a sign-in, a sign-out, an
// account deletion) carries on with what is left, and registers this device again when the
// account has changed since its last registration. It also carries the connect tab's actions.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "app/core/routing/Controller.h"
#include "app/pages/device/registration/DeviceRegistration.h"

namespace app {

class AppController;
class Notifier;
class Router;
class SessionController;

struct HomeTiming {
    // A start that could not give this device an ID registers again this often.
    int registrationRetryMs = 10000;
    // The host service is checked this long after the permissions are loaded.
    int serviceCheckDelayMs = 2000;
};

class HomeController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /home route")
    // The connect tab's password field hides its text.
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY refreshed)
    // The this-device page shows the connection password as "******".
    Q_PROPERTY(bool connPwdHidden READ connPwdHidden NOTIFY refreshed)
public:
    HomeController(AppController& appController, SessionController& session, Notifier& notifier,
                   Router* router, std::unique_ptr<DeviceRegistration> registration,
                   HomeTiming timing = HomeTiming(), QObject* parent = nullptr);

    void onStart() override;
    // Hands the start sequence on: a registration under way is dropped and the next home page
    // runs what is left.
    void onClose() override;

    // The steps of the start sequence that this run still lacks, in order. While another home
    // controller runs them this one only keeps registering while this device has no ID yet.
    QCoro::Task<> runStartSequence();

    bool passwordHidden() const { return passwordHidden_; }
    bool connPwdHidden() const { return connPwdHidden_; }
    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void toggleConnPwdHidden();

    // "立即连接": the typed device ID without its spaces and the password as typed; a
    // signed-out user is sent to sign in first.
    Q_INVOKABLE void connect(const QString& deviceIdText, const QString& password);
    // A recent device's row: connects with the account's stored hash; this device's own row does
    // nothing.
    Q_INVOKABLE void connectToRecent(const QString& connId, const QString& cryptConnPwd);
    // The allow-control switch.
    Q_INVOKABLE void setAllowControl(bool on);

    // Null once the controller is closed.
    const DeviceRegistration* registration() const { return registration_.get(); }
    bool registrationRetryRunning() const { return registrationRetry_.isActive(); }
    bool serviceCheckPending() const { return serviceCheck_.isActive(); }

private:
    void retryRegistrationUntilAnnounced();
    void keepRegisteringUntilAnnounced();
    // This controller still runs the sequence (it is not closed and was not replaced).
    bool runsStartSequence() const;
    // Notes an answered registration against the account it was sent for.
    void noteRegistration(const QString& account);

    QPointer<AppController> appController_;
    QPointer<SessionController> session_;
    QPointer<Notifier> notifier_;
    QPointer<Router> router_;
    std::unique_ptr<DeviceRegistration> registration_;
    QTimer registrationRetry_;
    QTimer serviceCheck_;
    bool passwordHidden_ = true;
    bool connPwdHidden_ = true;
    bool closed_ = false;
};

}  // namespace app
