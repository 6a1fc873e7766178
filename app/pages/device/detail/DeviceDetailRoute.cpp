/*
 * Describes the device detail route and wires its controller to the rest of the app. Building the
 * route stores only functions; the binding takes the ID from the parameters and registers a
 * factory for the controller under the given scope. The factory hands over the services and a
 * callback through which the controller can reload the device list without knowing the list's
 * controller. The services are captured by reference, so they must outlive the route.
 */
#include "app/pages/device/detail/DeviceDetailRoute.h"

#include <QPointer>

#include "app/pages/device/detail/DeviceDetailController.h"
#include "app/pages/device/list/DeviceListController.h"

namespace app {

RouteDefinition deviceDetailRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QString::fromLatin1(DeviceDetailController::kRoute);
    route.page = modulePage(QStringLiteral("pages/device/detail/DeviceDetailPage.qml"));
    // The services are read when the route opens: they are filled in after the table is built.
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap& params) {
        // A missing parameter becomes an empty text, which the controller does not accept as an
        // entry ID, so nothing is loaded.
        const QString id = params.value(QStringLiteral("id")).toString();
        registry.lazyPut<DeviceDetailController>(
            [&services, &registry, id] {
                // The list the home page shows loads again after a save or a removal.
                QPointer<DeviceListController> list = registry.isRegistered<DeviceListController>()
                                                          ? registry.find<DeviceListController>()
                                                          : nullptr;
                // The callback holds its own copy of the QPointer. If the list's controller was
                // not registered, or is destroyed before the answer comes, the pointer is null and
                // the reload is skipped.
                return std::make_unique<DeviceDetailController>(*services.api, *services.notifier,
                                                                *services.router, id, [list] {
                                                                    if (list) {
                                                                        list->reload();
                                                                    }
                                                                });
            },
            scope);
    };
    route.pageController = pageControllerOf<DeviceDetailController>();
    return route;
}

}  // namespace app
