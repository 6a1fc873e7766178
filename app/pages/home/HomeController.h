// The connect tab's controller. Its start runs the app's per-run start sequence: this device is
// registered with the account server and signalling starts, then the stored flags are loaded.
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "app/core/routing/Controller.h"
#include "app/pages/device/registration/DeviceRegistration.h"

namespace app {

class AppController;
class SessionController;

class HomeController : public Controller {
    Q_OBJECT
public:
    // A start that could not give this device an ID registers again this often.
    static constexpr int kRegistrationRetryMs = 10000;

    HomeController(AppController& appController, SessionController& session,
                   std::unique_ptr<DeviceRegistration> registration,
                   int registrationRetryMs = kRegistrationRetryMs, QObject* parent = nullptr);

    void onStart() override;

    // The start sequence, in order; onStart runs it.
    QCoro::Task<> runStartSequence();

    const DeviceRegistration& registration() const { return *registration_; }
    bool registrationRetryRunning() const { return registrationRetry_.isActive(); }

private:
    void retryRegistrationUntilAnnounced();

    QPointer<AppController> appController_;
    QPointer<SessionController> session_;
    std::unique_ptr<DeviceRegistration> registration_;
    QTimer registrationRetry_;
};

}  // namespace app
