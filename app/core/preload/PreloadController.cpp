/*
 * Drives the splash page's choice between the consent dialog and the home page. onStart() queues
 * decide(), which either replaces the pages with "/home" or shows the dialog. From there accepting
 * stores the answer and goes home, while declining calls the quit callback.
 */
#include "app/core/preload/PreloadController.h"

#include <QTimer>

#include "app/core/logging/AppLog.h"
#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/Router.h"
#include "app/core/state/AppController.h"

namespace app {

PreloadController::PreloadController(AppController* appController, PrefsHelper& prefs,
                                     Router& router, QuitApp quitApp)
    : appController_(appController), prefs_(prefs), router_(router), quitApp_(std::move(quitApp)) {}

// Passing this as the timer's context drops the queued call if the controller is destroyed first.
void PreloadController::onStart() {
    // Not inside the route's own opening: navigating away must wait until it has finished.
    QTimer::singleShot(0, this, [this] { decide(); });
}

void PreloadController::decide() {
    // The QPointer becomes null once the AppController is gone; nothing is then shown and no page
    // is opened.
    if (!appController_) {
        return;
    }
    if (!appController_->loadPrivacyFlag()) {
        router_.offAllNamed(QStringLiteral("/home"));
        return;
    }
    consentDialogVisible_ = true;
    emit consentDialogVisibleChanged();
    AppLog::logger().info("privacy consent dialog shown");
}

void PreloadController::acceptConsent() {
    AppLog::logger().debug("showPrivacyDialog: false");
    // The value is the text "false", not a JSON boolean, so a reader must expect a string. A
    // failed write is only logged, and the user still gets to the home page.
    if (!prefs_.setJson(prefs_keys::kShowPrivacyDialog, "false")) {
        AppLog::logger().error("the privacy consent could not be stored");
    }
    consentDialogVisible_ = false;
    emit consentDialogVisibleChanged();
    router_.offAllNamed(QStringLiteral("/home"));
}

void PreloadController::declineConsent() {
    if (quitApp_) {
        quitApp_();
    }
}

void PreloadController::openAgreement() {
    // toNamed() keeps this page underneath, so the dialog is still there on return, unlike the
    // offAllNamed() calls above.
    router_.toNamed(QStringLiteral("/agreement"),
                    {{QStringLiteral("type"), QStringLiteral("policy")}});
}

}  // namespace app
