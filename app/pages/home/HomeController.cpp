#include "app/pages/home/HomeController.h"

#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/session/controller/SessionController.h"

namespace app {

HomeController::HomeController(AppController& appController, SessionController& session,
                               std::unique_ptr<DeviceRegistration> registration,
                               int registrationRetryMs, QObject* parent)
    : Controller(parent),
      appController_(&appController),
      session_(&session),
      registration_(std::move(registration)) {
    registrationRetry_.setInterval(registrationRetryMs);
    QObject::connect(&registrationRetry_, &QTimer::timeout, this,
                     [this] { retryRegistrationUntilAnnounced(); });
}

void HomeController::onStart() {
    runStartSequence();
}

QCoro::Task<> HomeController::runStartSequence() {
    QPointer<HomeController> self(this);
    co_await registration_->setUpThisDevice();
    if (!self) {
        co_return;
    }
    // Without a device ID signalling cannot start: register again until the server gives one.
    if (!registration_->announced()) {
        registrationRetry_.start();
    }
    if (appController_) {
        appController_->loadServiceWarningFlag();
    }
}

void HomeController::retryRegistrationUntilAnnounced() {
    if (registration_->announced()) {
        registrationRetry_.stop();
        return;
    }
    AppLog::logger().debug("device registration: trying again");
    [](QPointer<HomeController> self) -> QCoro::Task<> {
        co_await self->registration_->retryRegistration();
        if (self && self->registration_->announced()) {
            self->registrationRetry_.stop();
        }
    }(this);
}

}  // namespace app
