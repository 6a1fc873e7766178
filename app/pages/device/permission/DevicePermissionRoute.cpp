#include "app/pages/device/permission/DevicePermissionRoute.h"

#include "app/core/state/AppController.h"

namespace app {

RouteDefinition devicePermissionRoute(AppServices& services) {
    // The controller is read when the route opens: the services are filled in after the table
    // is built.
    return {QString::fromLatin1(kDevicePermissionRoute),
            modulePage(QStringLiteral("pages/device/permission/DevicePermissionPage.qml")),
            {},
            nullptr,
            {},
            [&services](ControllerRegistry&) -> QObject* { return services.appController; }};
}

}  // namespace app
