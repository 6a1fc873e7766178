/*
 * Builds the route table's entry for the registration page: its name, QML file, transition and the
 * binding that supplies its controller. The binding does not build the controller itself but hands
 * the registry a factory for it.
 */
#include "app/pages/account/registration/RegistrationRoute.h"

#include "app/core/services/AppServices.h"
#include "app/pages/account/registration/RegisterController.h"

namespace app {

RouteDefinition registrationRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QStringLiteral("/registry");
    route.page = modulePage(QStringLiteral("pages/account/registration/RegisterPage.qml"));
    route.transition = QStringLiteral("downToUp");
    // The services are read when the route opens: the router is set after the table is built.
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap& params) {
        // params is copied into the factory, which may run after the binding's reference has
        // ended. services is captured by reference and must outlive the route.
        registry.lazyPut<RegisterController>(
            [&services, params] {
                return std::make_unique<RegisterController>(services.appController, *services.api,
                                                            *services.prefs, *services.notifier,
                                                            *services.router, params);
            },
            scope);
    };
    route.pageController = pageControllerOf<RegisterController>();
    return route;
}

}  // namespace app
