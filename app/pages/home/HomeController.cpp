#include "app/pages/home/HomeController.h"

#include "app/core/logging/AppLog.h"
#include "app/core/routing/ConnectGuard.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/core/ui/DeviceIdFormat.h"
#include "app/session/controller/SessionController.h"

namespace app {

HomeController::HomeController(AppController& appController, SessionController& session,
                               Notifier& notifier, Router* router,
                               std::unique_ptr<DeviceRegistration> registration, HomeTiming timing,
                               QObject* parent)
    : Controller(parent),
      appController_(&appController),
      session_(&session),
      notifier_(&notifier),
      router_(router),
      registration_(std::move(registration)) {
    registrationRetry_.setInterval(timing.registrationRetryMs);
    QObject::connect(&registrationRetry_, &QTimer::timeout, this,
                     [this] { retryRegistrationUntilAnnounced(); });
    serviceCheck_.setSingleShot(true);
    serviceCheck_.setInterval(timing.serviceCheckDelayMs);
    QObject::connect(&serviceCheck_, &QTimer::timeout, this, [this] {
        if (session_) {
            session_->hostService().checkAutomaticStart();
        }
    });
}

void HomeController::togglePasswordHidden() {
    passwordHidden_ = !passwordHidden_;
    refresh();
}

void HomeController::toggleConnPwdHidden() {
    connPwdHidden_ = !connPwdHidden_;
    refresh();
}

void HomeController::onStart() {
    runStartSequence();
}

QCoro::Task<> HomeController::runStartSequence() {
    if (!appController_ || !session_) {
        co_return;
    }
    if (!appController_->claimStartSequence()) {
        // An earlier home page ran it; only a registration that is still missing goes on.
        if (session_->selfId().isEmpty()) {
            keepRegisteringUntilAnnounced();
        }
        co_return;
    }
    QPointer<HomeController> self(this);
    co_await registration_->setUpThisDevice();
    if (!self) {
        co_return;
    }
    keepRegisteringUntilAnnounced();
    co_await appController_->loadDevicePermission();
    if (!self) {
        co_return;
    }
    serviceCheck_.start();
    co_await appController_->loadUpgradeDialogTime();
    if (!self) {
        co_return;
    }
    appController_->loadServiceWarningFlag();
}

void HomeController::keepRegisteringUntilAnnounced() {
    // Without a device ID signalling cannot start: register again until the server gives one.
    if (!registration_->announced() && !registrationRetry_.isActive()) {
        registrationRetry_.start();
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

void HomeController::connect(const QString& deviceIdText, const QString& password) {
    if (!appController_ || !session_ || !notifier_ || !router_) {
        return;
    }
    QPointer<SessionController> session = session_;
    connectIfLoggedIn(*appController_, *notifier_, *router_, deviceIdFromField(deviceIdText),
                      password, [session](const QString& id, const QString& typed) {
                          if (session) {
                              session->connectToDevice(id, typed);
                          }
                      });
}

void HomeController::connectToRecent(const QString& connId, const QString& cryptConnPwd) {
    if (!appController_ || !session_) {
        return;
    }
    const std::string own = appController_->thisDevice().connId.value_or(std::string());
    if (!connId.isEmpty() && connId.toStdString() == own) {
        return;
    }
    session_->connectToDevice(connId, QString(), cryptConnPwd);
}

void HomeController::setAllowControl(bool on) {
    if (!session_) {
        return;
    }
    if (on) {
        session_->hostService().start();
    } else {
        session_->hostService().stop();
    }
}

}  // namespace app
