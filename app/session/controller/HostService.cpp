// The host service: while it is on, a controlling side with the right password can open a
// session with this device. A manual switch-on may first warn the local user; a peer's request
// never switches it on without the local user's consent.
#include <QPointer>

#include "app/core/device/permissions/DevicePermissions.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/session/controller/SessionController.h"

namespace app {

QCoro::Task<> SessionController::startHostService(ServiceStart mode) {
    AppLog::logger().debug("store.showStartTMServerWarning");
    AppLog::logger().debug("{}", appController_.showStartWarning());
    const bool ask = mode == ServiceStart::AlwaysAsk ||
                     (mode == ServiceStart::AskWhenWarned && appController_.showStartWarning());
    if (!ask) {
        // Not waited for: the caller goes on while the capture starts.
        startService();
        co_return;
    }
    AppLog::logger().debug("{}", serviceIsOpen_);
    warningShown_ = true;
    emit hostServiceWarningRequested();
}

QCoro::Task<> SessionController::startService() {
    if (!serviceIsOpen_) {
        QPointer<SessionController> self(this);
        // A controller is served at once: the screen is captured while the service runs.
        const bool captured = co_await startScreenStream();
        if (!self) {
            co_return;
        }
        if (!captured) {
            AppLog::logger().error("host service not started: the screen cannot be captured");
            settleServiceStart();
            co_return;
        }
    }
    serviceIsOpen_ = true;
    AppLog::logger().info("host service on");
    settleServiceStart();
}

void SessionController::settleServiceStart() {
    ++serviceStartsSettled_;
    refresh();
    emit serviceStartSettled();
}

QCoro::Task<> SessionController::stopHostService() {
    AppLog::logger().debug("{}", serviceIsOpen_);
    QPointer<SessionController> self(this);
    co_await releaseStream(screenStream_);
    if (!self) {
        co_return;
    }
    co_await releaseStream(cameraStream_);
    if (!self) {
        co_return;
    }
    serviceIsOpen_ = false;
    AppLog::logger().info("host service off");
    refresh();
}

void SessionController::updateTMServiceStatus() {
    const bool permitted = appController_.devicePermission() &&
                           permissionOn(*appController_.devicePermission(), "serviceIsOpen");
    AppLog::logger().debug("updateTMServiceStatus");
    AppLog::logger().debug("{}", serviceIsOpen_);
    AppLog::logger().debug("{}", permitted);
    // The service of this platform captures the screen: without it the service is not running.
    if (!screenStream_ && serviceIsOpen_) {
        serviceIsOpen_ = false;
        refresh();
    }
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    if (!serviceIsOpen_ && permitted) {
        startHostService(ServiceStart::Force);
    }
#endif
}

void SessionController::confirmHostServiceWarning() {
    if (!warningShown_) {
        return;  // only an answer to a dialog that is showing counts
    }
    warningShown_ = false;
    startService();  // not waited for: the dialog closes while the capture starts
    if (warningDontShowAgain_) {
        appController_.setShowStartWarning(false);
    }
}

void SessionController::cancelHostServiceWarning() {
    warningShown_ = false;
    settleServiceStart();
}

void SessionController::toggleWarningDontShowAgain() {
    warningDontShowAgain_ = !warningDontShowAgain_;
    appController_.setShowStartWarning(!warningDontShowAgain_);
    refresh();
}

}  // namespace app
