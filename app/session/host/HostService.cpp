/*
 * Switches the host service on and off around a screen capture, asking the local user first when
 * the start mode requires it. A start either goes straight to startService or raises the warning
 * and returns, leaving confirmWarning or cancelWarning to finish it. Each of these paths ends in
 * settleStart, which is what startAndWait waits for. The coroutines hold a QPointer to the
 * service, because it may be destroyed while they are suspended.
 */
#include "app/session/host/HostService.h"

#include <qcoro/qcorosignal.h>
#include <QPointer>

#include "app/core/device/permissions/DevicePermissions.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/session/media/LocalMedia.h"

namespace app {

HostService::HostService(AppController& appController, LocalMedia& media, QUrl warningImage,
                         QObject* parent)
    : QObject(parent),
      appController_(appController),
      media_(media),
      warningImage_(std::move(warningImage)) {}

QCoro::Task<> HostService::start(Start mode) {
    AppLog::logger().debug("store.showStartTMServerWarning");
    AppLog::logger().debug("{}", appController_.showStartWarning());
    const bool ask = mode == Start::AlwaysAsk ||
                     (mode == Start::AskWhenWarned && appController_.showStartWarning());
    if (!ask) {
        // Not waited for: the caller goes on while the capture starts.
        startService();
        co_return;
    }
    AppLog::logger().debug("{}", serviceIsOpen_);
    warningShown_ = true;
    emit warningRequested();
}

QCoro::Task<> HostService::startService() {
    // When the service is already on, no second capture is requested, but the start still settles
    // so that waiting callers go on.
    if (!serviceIsOpen_) {
        QPointer<HostService> self(this);
        // A controller is served at once: the screen is captured while the service runs.
        const bool captured = co_await media_.startScreenStream();
        if (!self) {
            co_return;
        }
        if (!captured) {
            AppLog::logger().error("host service not started: the screen cannot be captured");
            // A failed capture settles too; otherwise startAndWait would stay suspended.
            settleStart();
            co_return;
        }
    }
    setServiceIsOpen(true);
    AppLog::logger().info("host service on");
    settleStart();
}

void HostService::settleStart() {
    // Counted before the signal goes out, so a start that settles with nobody listening yet still
    // leaves a trace.
    ++startsSettled_;
    emit startSettled();
}

QCoro::Task<bool> HostService::startAndWait(Start mode) {
    if (serviceIsOpen_) {
        co_return true;
    }
    QPointer<HostService> self(this);
    // Taken before start(), so that a start settling inside that call shows as a changed count.
    const quint64 settledBefore = startsSettled_;
    co_await start(mode);
    if (!self) {
        co_return false;
    }
    // An unchanged count means the start is still pending, on the capture or on the user's answer.
    // If it has already settled, the signal is past and waiting for it could hang.
    if (startsSettled_ == settledBefore) {
        co_await qCoro(this, &HostService::startSettled);
    }
    co_return serviceIsOpen_;
}

QCoro::Task<> HostService::stop() {
    AppLog::logger().debug("{}", serviceIsOpen_);
    QPointer<HostService> self(this);
    // The captures are released before the service reports itself off, so listeners of
    // serviceIsOpenChanged run after the release.
    co_await media_.releaseCaptures();
    if (!self) {
        co_return;
    }
    setServiceIsOpen(false);
    AppLog::logger().info("host service off");
}

void HostService::checkAutomaticStart() {
    const bool permitted = appController_.devicePermission() &&
                           permissionOn(*appController_.devicePermission(), "serviceIsOpen");
    AppLog::logger().debug("updateTMServiceStatus");
    AppLog::logger().debug("{}", serviceIsOpen_);
    AppLog::logger().debug("{}", permitted);
    // The service of this platform captures the screen: without it the service is not running.
    if (!media_.screenStream() && serviceIsOpen_) {
        setServiceIsOpen(false);
    }
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    if (!serviceIsOpen_ && permitted) {
        start(Start::Force);
    }
#endif
}

void HostService::confirmWarning() {
    if (!warningShown_) {
        return;  // only an answer to a dialog that is showing counts
    }
    warningShown_ = false;
    startService();  // not waited for: the dialog closes while the capture starts
    if (warningDontShowAgain_) {
        appController_.setShowStartWarning(false);
    }
}

void HostService::cancelWarning() {
    warningShown_ = false;
    // A refusal counts as a settled start: startAndWait resumes and yields serviceIsOpen_ as it
    // stands.
    settleStart();
}

void HostService::toggleWarningDontShowAgain() {
    warningDontShowAgain_ = !warningDontShowAgain_;
    appController_.setShowStartWarning(!warningDontShowAgain_);
    emit warningDontShowAgainChanged();
}

void HostService::setServiceIsOpen(bool open) {
    // Setting the same value emits nothing, so serviceIsOpenChanged stands for a real change.
    if (serviceIsOpen_ == open) {
        return;
    }
    serviceIsOpen_ = open;
    emit serviceIsOpenChanged();
}

}  // namespace app
