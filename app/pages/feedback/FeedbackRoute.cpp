/*
 * Describes the feedback page to the router: its name, its QML page, the guard it must pass and
 * the binding that supplies its controller.
 */
#include "app/pages/feedback/FeedbackRoute.h"

#include "app/core/routing/AuthMiddleware.h"
#include "app/core/services/AppServices.h"
#include "app/core/state/AppController.h"
#include "app/pages/feedback/FeedbackController.h"

namespace app {

RouteDefinition feedbackRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QStringLiteral("/feedback");
    route.page = modulePage(QStringLiteral("pages/feedback/FeedbackPage.qml"));
    route.guard = std::make_shared<AuthMiddleware>(services.appController);
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap&) {
        // Registers a factory, not a finished controller. The lambdas hold services by reference,
        // so it must outlive the route and whatever the binding registers.
        registry.lazyPut<FeedbackController>(
            [&services] {
                return std::make_unique<FeedbackController>(*services.api, *services.notifier,
                                                            *services.router);
            },
            scope);
    };
    route.pageController = pageControllerOf<FeedbackController>();
    return route;
}

}  // namespace app
