/*
 * Checks the login state at the moment of the call and either runs the given connect callback or
 * shows a notice and opens the login page.
 */
#include "app/core/routing/ConnectGuard.h"

#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"

namespace app {

void connectIfLoggedIn(const AppController& appController, Notifier& notifier, Router& router,
                       const QString& deviceId, const QString& password,
                       const std::function<void(const QString&, const QString&)>& connectToDevice) {
    if (appController.loggedIn()) {
        connectToDevice(deviceId, password);
        // The request is not remembered on the other path: after signing in, the user has to
        // connect again.
        return;
    }
    notifier.showSnack(QStringLiteral("提示"), QStringLiteral("登录后才能连接"));
    router.toNamed(QStringLiteral("/login"));
}

}  // namespace app
