/*
 * Lets a signed-in user through by returning no redirect, and sends everyone else to "/login",
 * whatever the route.
 */
#include "app/core/routing/AuthMiddleware.h"

#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"

namespace app {

std::optional<QString> AuthMiddleware::redirect(const QString& /*route*/) const {
    AppLog::logger().debug("路由鉴权");
    // A destroyed AppController leaves the QPointer null, which counts as signed out.
    if (appController_ && appController_->loggedIn()) {
        return std::nullopt;
    }
    return QStringLiteral("/login");
}

}  // namespace app
