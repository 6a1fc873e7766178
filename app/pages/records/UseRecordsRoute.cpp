#include "app/pages/records/UseRecordsRoute.h"

#include "app/pages/records/UseRecordsController.h"

namespace app {

RouteDefinition useRecordsRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QString::fromLatin1(kUseRecordsRoute);
    route.page = modulePage(QStringLiteral("pages/records/UseRecordsPage.qml"));
    // The services are read when the route opens: they are filled in after the table is built.
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap&) {
        registry.lazyPut<UseRecordsController>(
            [&services] { return std::make_unique<UseRecordsController>(*services.api); }, scope);
    };
    route.pageController = pageControllerOf<UseRecordsController>();
    return route;
}

}  // namespace app
