/*
 * Turns the shared services into version controllers: the route's binding registers a factory, and
 * that factory reads the package details from the settings and hands them to each controller it
 * makes.
 */
#include "app/pages/version/VersionRoutes.h"

#include "app/core/services/AppServices.h"
#include "app/core/settings/AppSettings.h"
#include "app/pages/version/VersionInfoController.h"

namespace app {

AppVersion packageVersionOf(const AppSettings* settings) {
    if (!settings) {
        return {};
    }
    // The settings' names replace those from appVersionFrom only when they are not empty, so a
    // blank product name leaves that part as it was.
    AppVersion version = appVersionFrom(settings->packageVersion);
    if (!settings->productName.isEmpty()) {
        version.appName = settings->productName;
    }
    if (!settings->companyName.isEmpty()) {
        version.packageName = settings->companyName;
    }
    return version;
}

std::function<std::unique_ptr<VersionInfoController>()> versionInfoFactory(AppServices& services) {
    // Captured by reference, so the services must outlive the factory; their pointers are read
    // when a controller is made.
    return [&services] {
        return std::make_unique<VersionInfoController>(
            *services.appController, *services.api, services.messenger,
            packageVersionOf(services.settings), VersionInfoController::Options{});
    };
}

RouteDefinition upgradeVersionRoute(AppServices& services) {
    RouteDefinition route;
    route.name = QStringLiteral("/upgrade-version");
    route.page = modulePage(QStringLiteral("pages/version/VersionInfoPage.qml"));
    route.binding = [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                const QVariantMap&) {
        registry.lazyPut<VersionInfoController>(versionInfoFactory(services), scope);
    };
    route.pageController = pageControllerOf<VersionInfoController>();
    return route;
}

}  // namespace app
