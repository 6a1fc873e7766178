/*
 * Runs the home page: the start sequence that registers this device and loads its settings, the
 * registration retries, and the connect and host service actions. Progress is kept in the
 * AppController's start sequence state, so it outlasts one page: runner marks the page at work,
 * and the other fields let the next page skip what is done. After each wait the sequence goes on
 * only if this controller still exists and is still the runner.
 */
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
        if (appController_) {
            // Noted only when the check comes due, so a page closed before then leaves it open for
            // the next one.
            appController_->startSequence().serviceChecked = true;
        }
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

void HomeController::onClose() {
    // Set first, so that a coroutine resuming after the close finds it and stops.
    closed_ = true;
    registrationRetry_.stop();
    // A check that has not come due is left to the next home page.
    serviceCheck_.stop();
    // Its answer would be taken for an account that may no longer be signed in; the next home
    // page registers afresh.
    registration_.reset();
    // Gives up the runner's place only if this page holds it; another page's sequence must not be
    // cut short.
    if (appController_ && appController_->startSequence().runner == this) {
        appController_->startSequence().runner = nullptr;
    }
}

// Asked after each wait in the sequence. A page that was closed, or lost its place as runner, must
// not write any more progress.
bool HomeController::runsStartSequence() const {
    return !closed_ && appController_ && appController_->startSequence().runner == this;
}

// Records the account only when the server has really taken the registration. Otherwise
// registeredFor keeps its old value, and a later start sequence under this account registers
// again.
void HomeController::noteRegistration(const QString& account) {
    if (appController_ && registration_ && registration_->registeredWithServer()) {
        appController_->startSequence().registeredFor = account;
    }
}

QCoro::Task<> HomeController::runStartSequence() {
    if (!appController_ || !session_ || closed_) {
        co_return;
    }
    // This reference is used only before the first wait; later steps fetch the state again through
    // appController_, after checking that it still exists.
    StartSequenceState& state = appController_->startSequence();
    if (state.runner) {
        // Another home page (or this one) is at it; only a registration that is still missing
        // goes on.
        if (state.runner != this && session_->selfId().isEmpty()) {
            keepRegisteringUntilAnnounced();
        }
        co_return;
    }
    state.runner = this;
    QPointer<HomeController> self(this);
    // Read before the wait, so that a change of account meanwhile does not credit this
    // registration to the new one.
    const QString account = appController_->accountKey();
    if (session_->selfId().isEmpty()) {
        co_await registration_->setUpThisDevice();
        if (!self || !runsStartSequence()) {
            co_return;  // closed meanwhile: the next home page takes over
        }
        noteRegistration(account);
    } else if (state.registeredFor != account) {
        // Signalling runs already, for a device registered under another account (or none):
        // the server learns who owns this device now.
        co_await registration_->registerThisDevice();
        if (!self || !runsStartSequence()) {
            co_return;
        }
        noteRegistration(account);
    }
    // The sequence does not wait for a device ID: the retry timer looks after that while the
    // settings load.
    keepRegisteringUntilAnnounced();
    if (!appController_->startSequence().settingsLoaded) {
        co_await appController_->loadDevicePermission();
        if (!self || !runsStartSequence()) {
            co_return;
        }
        // The delay counts from here, once the permission is loaded, and runs on while the next
        // load is awaited.
        serviceCheck_.start();
        co_await appController_->loadUpgradeDialogTime();
        if (!self || !runsStartSequence()) {
            co_return;
        }
        appController_->loadServiceWarningFlag();
        // Set last, so that a sequence broken off at either wait above makes the next home page
        // load everything again.
        appController_->startSequence().settingsLoaded = true;
    } else if (!appController_->startSequence().serviceChecked) {
        // The settings were loaded by an earlier page that closed before its check came due, so
        // only the check is made up for.
        serviceCheck_.start();
    }
    // Frees the place; while it is taken, runStartSequence on another page turns back early.
    appController_->startSequence().runner = nullptr;
}

void HomeController::keepRegisteringUntilAnnounced() {
    // Without a device ID signalling cannot start: register again until the server gives one.
    if (closed_ || !registration_ || !session_) {
        return;
    }
    // Starting a running QTimer begins its interval anew, so without the second test repeated
    // calls could keep putting the next attempt off.
    if (session_->selfId().isEmpty() && !registrationRetry_.isActive()) {
        registrationRetry_.start();
    }
}

void HomeController::retryRegistrationUntilAnnounced() {
    // The timer repeats, so it has to be stopped here once an ID has arrived by whatever way or
    // there is nothing left to register with.
    if (closed_ || !registration_ || !session_ || !session_->selfId().isEmpty()) {
        registrationRetry_.stop();
        return;
    }
    AppLog::logger().debug("device registration: trying again");
    const QString account = appController_ ? appController_->accountKey() : QString();
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine's frame. Captures would belong to the temporary lambda and be gone after the first
    // suspension.
    [](QPointer<HomeController> self, QString account) -> QCoro::Task<> {
        co_await self->registration_->retryRegistration();
        if (!self || self->closed_) {
            co_return;
        }
        self->noteRegistration(account);
        if (self->session_ && !self->session_->selfId().isEmpty()) {
            self->registrationRetry_.stop();
        }
    }(this, account);
}

void HomeController::connect(const QString& deviceIdText, const QString& password) {
    if (!appController_ || !session_ || !notifier_ || !router_) {
        return;
    }
    // The callback holds a guarded pointer instead of this controller, so it does nothing if the
    // session is gone by the time it runs.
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
    // Skips a connection from this device to itself. An own ID that is not known yet reads as
    // empty, so the test for an empty connId keeps two empty IDs from passing as a match.
    if (!connId.isEmpty() && connId.toStdString() == own) {
        return;
    }
    // No typed password here: the stored cryptConnPwd is handed over in its place.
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
