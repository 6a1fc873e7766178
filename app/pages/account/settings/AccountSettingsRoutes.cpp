/*
 * Defines the routes of the four account settings screens through one shared template. Each
 * function supplies the route's name, page file, guard and a small function that makes the
 * controller. The template wraps that function in a binding, which registers a factory in the
 * route's scope when the page opens. The services are held by reference throughout, so they must
 * outlive the route table.
 */
#include "app/pages/account/settings/AccountSettingsRoutes.h"

#include "app/core/routing/AuthMiddleware.h"
#include "app/core/state/AppController.h"
#include "app/pages/account/settings/AccountSettingsController.h"
#include "app/pages/account/settings/EditMobileController.h"
#include "app/pages/account/settings/EditNicknameController.h"
#include "app/pages/account/settings/EditPasswordController.h"

namespace app {

namespace {

// A route whose page is bound to one controller of type T, made by `make` when the page opens.
// The services are read when the route opens: the router is set after the table is built.
template <typename T>
RouteDefinition routeWith(const char* name, const char* pageFile,
                          std::shared_ptr<const RouteGuard> guard,
                          std::function<std::unique_ptr<T>(AppServices&)> make,
                          AppServices& services) {
    // The values follow the member order of RouteDefinition, so reordering that struct affects
    // this list; the empty braces leave the third member at its default.
    return {QString::fromLatin1(name),
            modulePage(QStringLiteral("pages/account/settings/") + QLatin1String(pageFile)),
            {},
            std::move(guard),
            [&services, make = std::move(make)](
                ControllerRegistry& registry, ControllerRegistry::Scope scope, const QVariantMap&) {
                // make is copied, not moved, because the binding runs again each time the page is
                // opened. The binding's parameter map is unnamed: these controllers take nothing
                // from the route.
                registry.lazyPut<T>([&services, make] { return make(services); }, scope);
            },
            pageControllerOf<T>()};
}

}  // namespace

RouteDefinition settingRoute(AppServices& services) {
    // The controller type must be written out, since the compiler cannot deduce T from a lambda
    // passed as a std::function. Unlike the services used in the lambda, the guard's appController
    // is read while the table is being built, so it must be set by then.
    return routeWith<AccountSettingsController>(
        "/setting", "AccountSettingsPage.qml",
        std::make_shared<AuthMiddleware>(services.appController),
        [](AppServices& s) {
            return std::make_unique<AccountSettingsController>(*s.appController, *s.api,
                                                               *s.notifier);
        },
        services);
}

RouteDefinition editPasswordRoute(AppServices& services) {
    return routeWith<EditPasswordController>(
        EditPasswordController::kRoute, "EditPasswordPage.qml", nullptr,
        [](AppServices& s) {
            return std::make_unique<EditPasswordController>(*s.appController, *s.api, *s.notifier,
                                                            *s.router);
        },
        services);
}

RouteDefinition editNicknameRoute(AppServices& services) {
    // The name comes from the controller's own constant, which submitChange() compares with the
    // current route before going back; a different name here would keep the page open after a
    // change.
    return routeWith<EditNicknameController>(
        EditNicknameController::kRoute, "EditNicknamePage.qml", nullptr,
        [](AppServices& s) {
            return std::make_unique<EditNicknameController>(*s.appController, *s.api, *s.prefs,
                                                            *s.notifier, *s.router);
        },
        services);
}

RouteDefinition editMobileRoute(AppServices& services) {
    return routeWith<EditMobileController>(
        "/edit-mobile", "EditMobilePage.qml", nullptr,
        [](AppServices& s) { return std::make_unique<EditMobileController>(*s.appController); },
        services);
}

}  // namespace app
