#include "app/pages/device/list/DeviceListRoute.h"

#include "app/session/controller/SessionController.h"

namespace app {

std::unique_ptr<DeviceListController> makeDeviceListController(AppServices& services) {
    QPointer<SessionController> session = services.session;
    auto list = std::make_unique<DeviceListController>(
        *services.appController, *services.api,
        [session](const QString& peerId, const QString& storedHash) {
            if (session) {
                session->connectToDevice(peerId, QString(), storedHash);
            }
        });
    if (session) {
        QObject::connect(session, &SessionController::peerBoundToAccount, list.get(),
                         &DeviceListController::reload);
    }
    return list;
}

RouteDefinition deviceListRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QString::fromLatin1(kDeviceListRoute);
    route.page = modulePage(QStringLiteral("pages/device/list/DeviceListPage.qml"));
    // The services are read when the route opens: they are filled in after the table is built.
    // A list the home page registered already is the one shown.
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap&) {
        registry.lazyPut<DeviceListController>(
            [&services] { return makeDeviceListController(services); }, scope);
    };
    route.pageController = pageControllerOf<DeviceListController>();
    return route;
}

}  // namespace app
