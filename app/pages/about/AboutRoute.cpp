/*
 * Builds the route entry for the about page. Nothing is constructed here: the binding registers a
 * factory, and the controller is made when that factory runs. Both lambdas hold the services by
 * reference, so the AppServices object must outlive the route.
 */
#include "app/pages/about/AboutRoute.h"

#include "app/core/logging/LogDirectory.h"
#include "app/core/services/AppServices.h"
#include "app/core/settings/AppSettings.h"
#include "app/pages/about/AboutController.h"

namespace app {

RouteDefinition aboutRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QStringLiteral("/about-us");
    route.page = modulePage(QStringLiteral("pages/about/AboutPage.qml"));
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap&) {
        registry.lazyPut<AboutController>(
            [&services] {
                AboutInfo info;
                // Settings may be absent, in which case the page gets empty texts. The services
                // dereferenced below have no such fallback and must be set by then.
                if (services.settings) {
                    info = {services.settings->webSite, services.settings->socialAccount,
                            services.settings->registrationNumber};
                }
                return std::make_unique<AboutController>(
                    *services.appController, *services.api, *services.notifier, services.messenger,
                    std::move(info), logDirectory(), [] { return QDateTime::currentDateTime(); });
            },
            scope);
    };
    route.pageController = pageControllerOf<AboutController>();
    return route;
}

}  // namespace app
