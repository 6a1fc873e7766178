/*
 * Describes the two help pages to the router. Each binding registers a factory for its controller:
 * the help centre's draws on the app's services, while the page of a single question needs only
 * the parameters it was opened with.
 */
#include "app/pages/help/HelpRoutes.h"

#include "app/core/services/AppServices.h"
#include "app/core/settings/AppSettings.h"
#include "app/pages/help/CommonProblemController.h"
#include "app/pages/help/HelpCenterController.h"

namespace app {

RouteDefinition helpCenterRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QStringLiteral("/customer-service");
    route.page = modulePage(QStringLiteral("pages/help/HelpCenterPage.qml"));
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap&) {
        // The factory holds services by reference, so it must outlive this route and whatever the
        // binding registers.
        registry.lazyPut<HelpCenterController>(
            [&services] {
                // The web site is read when the controller is made, not when the route is built,
                // so settings that arrive in between still count.
                const QString site = services.settings ? services.settings->webSite : QString();
                return std::make_unique<HelpCenterController>(*services.api, services.messenger,
                                                              defaultHelpAddress(site),
                                                              QRandomGenerator::securelySeeded());
            },
            scope);
    };
    route.pageController = pageControllerOf<HelpCenterController>();
    return route;
}

RouteDefinition commonProblemRoute(AppServices&) {
    RouteDefinition route;
    route.name = QStringLiteral("/common-problem");
    route.page = modulePage(QStringLiteral("pages/help/CommonProblemPage.qml"));
    route.binding = [](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                       const QVariantMap& params) {
        // The parameters are captured by value: the factory may run after the binding has
        // returned, when the reference could be dangling.
        registry.lazyPut<CommonProblemController>(
            [params] { return std::make_unique<CommonProblemController>(params); }, scope);
    };
    route.pageController = pageControllerOf<CommonProblemController>();
    return route;
}

}  // namespace app
