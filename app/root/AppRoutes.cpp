/*
 * Builds the table the router is made from, and the factories behind several of its pages. An
 * entry written out here pairs a name and a QML page with a binding that registers controllers and
 * a lookup for the page's own controller; the other entries come from functions of the page
 * modules. The entries written here create no controller while the table is built: that waits
 * until a binding runs. Their closures refer to the one AppServices object, which therefore has to
 * outlive the table and the factories.
 */
#include "app/root/AppRoutes.h"

#include "app/core/device/config/DeviceConfigStore.h"
#include "app/core/device/facts/SystemFacts.h"
#include "app/core/preload/PreloadController.h"
#include "app/core/settings/AppSettings.h"
#include "app/core/state/AppController.h"
#include "app/pages/about/AboutRoute.h"
#include "app/pages/account/login/LoginRoute.h"
#include "app/pages/account/registration/RegistrationRoute.h"
#include "app/pages/account/settings/AccountSettingsRoutes.h"
#include "app/pages/agreement/AgreementRoute.h"
#include "app/pages/device/detail/DeviceDetailRoute.h"
#include "app/pages/device/list/DeviceListRoute.h"
#include "app/pages/device/permission/DevicePermissionRoute.h"
#include "app/pages/device/this_device/ThisDeviceActions.h"
#include "app/pages/feedback/FeedbackRoute.h"
#include "app/pages/help/HelpRoutes.h"
#include "app/pages/home/HomeController.h"
#include "app/pages/home/HomeTabController.h"
#include "app/pages/mine/MineController.h"
#include "app/pages/notice/NoticeRoutes.h"
#include "app/pages/records/UseRecordsRoute.h"
#include "app/pages/version/VersionInfoController.h"
#include "app/pages/version/VersionRoutes.h"
#include "app/session/controller/SessionController.h"
#include "app/session/panel/ControlPanelRoute.h"

namespace app {

namespace {

std::function<std::unique_ptr<MineController>()> mineFactory(AppServices& services) {
    return [&services] {
        return std::make_unique<MineController>(*services.appController, *services.api);
    };
}

std::function<std::unique_ptr<HomeController>()> homeFactory(AppServices& services) {
    return [&services] {
        // The pointer is copied into a local so that the callback below can hold it by value: the
        // callback stays with the registration after this factory has returned. The session itself
        // must outlive the callback; AppRoot registers it before the table is built.
        SessionController* session = services.session;
        auto registration = std::make_unique<DeviceRegistration>(
            *services.appController, *services.deviceConfig,
            DeviceRegistration::throughApi(*services.api), readDeviceInfo(readSystemFacts()),
            [session](const DeviceRecord& device) { session->startSignallingFor(device); });
        // The router is read here, at creation. While appRoutes runs, services.router is not set
        // yet, since AppRoot fills it in after the Router has been made from this table; a copy
        // taken earlier would keep the unset value.
        return std::make_unique<HomeController>(*services.appController, *session,
                                                *services.notifier, services.router,
                                                std::move(registration));
    };
}

// The controllers of the home page's tabs (also those of "/connect"): a type registered already
// keeps its instance, so a second page shares the first one's controllers and start.
void registerHomeTabPages(AppServices& services, ControllerRegistry& registry,
                          ControllerRegistry::Scope scope) {
    registry.lazyPut<MineController>(mineFactory(services), scope);
    registry.lazyPut<HomeController>(homeFactory(services), scope);
    registry.lazyPut<DeviceListController>(
        [&services] { return makeDeviceListController(services); }, scope);
    registry.lazyPut<VersionInfoController>(versionInfoFactory(services), scope);
    registry.lazyPut<ThisDeviceActions>([&services] { return makeThisDeviceActions(services); },
                                        scope);
    // This factory looks the other tab controllers up instead of making them, so the five types it
    // finds must be registered above before the find at the end of this function sets it off.
    registry.lazyPut<HomeTabController>(
        [&registry, &services] {
            HomeTabPages pages;
            pages.home = registry.find<HomeController>();
            // The app state and the session come straight from the services, where AppRoot put
            // them during start-up; the other fields are looked up in the registry, which holds
            // the factories registered above.
            pages.appState = services.appController;
            pages.session = services.session;
            pages.deviceList = registry.find<DeviceListController>();
            pages.versionInfo = registry.find<VersionInfoController>();
            pages.mine = registry.find<MineController>();
            pages.thisDevice = registry.find<ThisDeviceActions>();
            return std::make_unique<HomeTabController>(pages);
        },
        scope);
    // Building the tab pages starts their controllers: the connect tab's start runs the start
    // sequence and the device list loads.
    registry.find<HomeTabController>();
}

}  // namespace

std::vector<RouteDefinition> appRoutes(AppServices& services) {
    std::vector<RouteDefinition> routes;
    // AppRoot opens this route first, once the root view is in the window, so the name must match
    // the one it passes to offAllNamed.
    routes.push_back({QStringLiteral("/preload"),
                      modulePage(QStringLiteral("core/preload/SplashPage.qml")),
                      {},
                      nullptr,
                      [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                  const QVariantMap&) {
                          registry.lazyPut<PreloadController>(
                              [&services, &registry] {
                                  // AppController was put in the registry by putGlobalControllers,
                                  // so find yields that same instance. The router is dereferenced
                                  // here, which works only after buildApp has stored it in the
                                  // services.
                                  return std::make_unique<PreloadController>(
                                      registry.find<AppController>(), *services.prefs,
                                      *services.router, services.quitApp);
                              },
                              scope);
                      },
                      pageControllerOf<PreloadController>()});
    routes.push_back(
        {QStringLiteral("/home"),
         modulePage(QStringLiteral("pages/home/HomePage.qml")),
         {},
         nullptr,
         [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                     const QVariantMap&) { registerHomeTabPages(services, registry, scope); },
         pageControllerOf<HomeTabController>()});
    routes.push_back(loginRoute(services));
    routes.push_back(registrationRoute(services));
    routes.push_back(devicePermissionRoute(services));
    // Shares its binding and page controller with "/home"; the name, the page and the "downToUp"
    // value differ. Opened while the home page's controllers are registered, it finds the existing
    // HomeTabController, so the start sequence does not run again.
    routes.push_back(
        {QStringLiteral("/connect"), modulePage(QStringLiteral("pages/home/ConnectPage.qml")),
         QStringLiteral("downToUp"), nullptr,
         [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                     const QVariantMap&) { registerHomeTabPages(services, registry, scope); },
         pageControllerOf<HomeTabController>()});
    routes.push_back(controlPanelRoute(services));
    routes.push_back(deviceListRoute(services));
    routes.push_back(deviceDetailRoute(services));
    routes.push_back(useRecordsRoute(services));
    // Registers MineController alone and not through registerHomeTabPages, so opening this page by
    // itself starts neither the connect tab nor the device list.
    routes.push_back({QStringLiteral("/my"),
                      modulePage(QStringLiteral("pages/mine/MinePage.qml")),
                      {},
                      nullptr,
                      [&services](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                                  const QVariantMap&) {
                          registry.lazyPut<MineController>(mineFactory(services), scope);
                      },
                      pageControllerOf<MineController>()});
    routes.push_back(upgradeVersionRoute(services));
    routes.push_back(settingRoute(services));
    routes.push_back(aboutRoute(services));
    routes.push_back(noticeListRoute(services));
    routes.push_back(noticeDetailRoute(services));
    routes.push_back(helpCenterRoute(services));
    routes.push_back(feedbackRoute(services));
    routes.push_back(editMobileRoute(services));
    routes.push_back(editNicknameRoute(services));
    routes.push_back(editPasswordRoute(services));
    routes.push_back(agreementRoute(services));
    routes.push_back(commonProblemRoute(services));
    return routes;
}

}  // namespace app
