/*
 * Builds the table of the app's routes, each joining a path to a QML page, a function that
 * registers its controllers and a way to get the page's controller. Nothing is constructed while
 * the table is built: the registration functions run later with a registry and a scope, and mostly
 * store factories that run at the first lookup. The lambdas hold the services by reference, so the
 * AppServices object must outlive the table and the registered factories.
 */
#include "app/core/root/AppRoutes.h"

#include "app/core/account/login/LoginRoute.h"
#include "app/core/account/registry/RegistryRoute.h"
#include "app/core/account/settings/AccountSettingsRoutes.h"
#include "app/core/preload/PreloadController.h"
#include "app/core/state/AppController.h"
#include "app/pages/device/registration/SystemFacts.h"
#include "app/pages/home/HomeController.h"
#include "app/pages/home/HomeTabController.h"
#include "app/pages/mine/MineController.h"
#include "app/session/controller/SessionController.h"
#include "app/session/crypto/DeviceConfigStore.h"

namespace app {

namespace {

// Shared by "/home" and "/my", so whichever route registers the type first builds the controller
// in the same way. The service pointers are followed only when the factory runs, and must be set
// by then.
std::function<std::unique_ptr<MineController>()> mineFactory(AppServices& services) {
    return [&services] {
        return std::make_unique<MineController>(*services.appController, *services.api);
    };
}

std::function<std::unique_ptr<HomeController>()> homeFactory(AppServices& services) {
    return [&services] {
        // Copied to a local so that the callback below captures the pointer by value and does not
        // depend on the services reference. The session must still outlive the registration that
        // holds the callback.
        SessionController* session = services.session;
        // The system facts are read here, each time a HomeController is made, not when the route
        // table is built. The finished registration is then moved into the controller, which takes
        // over its ownership.
        auto registration = std::make_unique<DeviceRegistration>(
            *services.appController, *services.deviceConfig,
            DeviceRegistration::throughApi(*services.api), readDeviceInfo(readSystemFacts()),
            [session](const DeviceRecord& device) { session->startSignallingFor(device); });
        return std::make_unique<HomeController>(*services.appController, *session,
                                                std::move(registration));
    };
}

}  // namespace

std::vector<RouteDefinition> appRoutes(AppServices& services) {
    // Screens that belong to features not built yet get their routes when they are.
    std::vector<RouteDefinition> routes;
    routes.push_back({QStringLiteral("/preload"),
                      modulePage(QStringLiteral("core/preload/SplashPage.qml")),
                      {},
                      nullptr,
                      [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                  const QVariantMap&) {
                          // The factory captures the registry by reference and looks up
                          // AppController only when it runs. If that type is not registered,
                          // find() gives null, which PreloadController accepts and answers by
                          // doing nothing in decide().
                          registry.lazyPut<PreloadController>(
                              [&services, &registry] {
                                  return std::make_unique<PreloadController>(
                                      registry.find<AppController>(), *services.prefs,
                                      *services.router, services.quitApp);
                              },
                              scope);
                      },
                      pageControllerOf<PreloadController>()});
    routes.push_back({QStringLiteral("/home"),
                      modulePage(QStringLiteral("pages/home/HomePage.qml")),
                      {},
                      nullptr,
                      [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                  const QVariantMap&) {
                          // Building the tab pages registers their controllers; a type registered
                          // already (by an earlier page) keeps its instance.
                          registry.lazyPut<MineController>(mineFactory(services), scope);
                          // The connect tab's controller; its start runs the per-run start
                          // sequence, so it is made at once.
                          registry.lazyPut<HomeController>(homeFactory(services), scope);
                          // This lookup is made for its effect, not its result: it runs the
                          // factory and then onStart(). It has to follow the lazyPut() above, or
                          // the type would be unknown and only an error would be logged.
                          registry.find<HomeController>();
                          registry.lazyPut<HomeTabController>(
                              [&registry] {
                                  // MineController is made here at the latest, as the tab
                                  // controller's factory looks it up. The registration above
                                  // supplies it, unless the type was registered earlier, in which
                                  // case that instance is used.
                                  return std::make_unique<HomeTabController>(
                                      registry.find<MineController>());
                              },
                              scope);
                      },
                      pageControllerOf<HomeTabController>()});
    routes.push_back(loginRoute(services));
    routes.push_back(registryRoute(services));
    routes.push_back({QStringLiteral("/my"),
                      modulePage(QStringLiteral("pages/mine/MinePage.qml")),
                      {},
                      nullptr,
                      [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                  const QVariantMap&) {
                          // If "/home" has already registered MineController, this call is ignored
                          // and the page shares that instance. The entry then keeps the scope it
                          // was first registered with, so releasing a different scope for "/my"
                          // does not close it.
                          registry.lazyPut<MineController>(mineFactory(services), scope);
                      },
                      pageControllerOf<MineController>()});
    routes.push_back(settingRoute(services));
    routes.push_back(editMobileRoute(services));
    routes.push_back(editNicknameRoute(services));
    routes.push_back(editPasswordRoute(services));
    return routes;
}

}  // namespace app
