/*
 * Builds the route entry for the login page and registers a factory for its controller. The
 * lambdas refer to the services and do not copy them, so the AppServices object has to outlive the
 * route.
 */
#include "app/pages/account/login/LoginRoute.h"

#include "app/core/services/AppServices.h"
#include "app/pages/account/login/LoginController.h"

namespace app {

RouteDefinition loginRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QStringLiteral("/login");
    route.page = modulePage(QStringLiteral("pages/account/login/LoginPage.qml"));
    route.transition = QStringLiteral("downToUp");
    // The services are read when the route opens: the router is set after the table is built.
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap&) {
        registry.lazyPut<LoginController>(
            [&services] {
                // The app controller is passed as a pointer and may be null, which the sign-in
                // tolerates; the other services are dereferenced and must be set when this runs.
                return std::make_unique<LoginController>(services.appController, *services.api,
                                                         *services.prefs, *services.notifier,
                                                         *services.router);
            },
            scope);
    };
    route.pageController = pageControllerOf<LoginController>();
    return route;
}

}  // namespace app
