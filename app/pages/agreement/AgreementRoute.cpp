#include "app/pages/agreement/AgreementRoute.h"

#include "app/core/services/AppServices.h"
#include "app/pages/agreement/AgreementController.h"

namespace app {

RouteDefinition agreementRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QStringLiteral("/agreement");
    route.page = modulePage(QStringLiteral("pages/agreement/AgreementPage.qml"));
    // The services are read when the route opens: the API client is set after the table is built.
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap& params) {
        registry.lazyPut<AgreementController>(
            [&services, params] {
                return std::make_unique<AgreementController>(*services.api, params);
            },
            scope);
    };
    route.pageController = pageControllerOf<AgreementController>();
    return route;
}

}  // namespace app
