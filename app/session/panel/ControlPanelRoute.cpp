#include "app/session/panel/ControlPanelRoute.h"

#include "app/session/controller/SessionController.h"

namespace app {

RouteDefinition controlPanelRoute(AppServices& services) {
    // The permanent session controller registered at start-up is the page's controller; the
    // route registers nothing of its own.
    return {QString::fromLatin1(kControlPanelRoute),
            modulePage(QStringLiteral("session/panel/ControlPanelPage.qml")),
            QStringLiteral("downToUp"),
            nullptr,
            {},
            [&services](ControllerRegistry&) -> QObject* { return services.session; }};
}

}  // namespace app
