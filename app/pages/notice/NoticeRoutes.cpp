/*
 * Builds both notice routes from one template, since they differ only in name, page file and
 * controller type.
 */
#include "app/pages/notice/NoticeRoutes.h"

#include "app/pages/notice/NoticeControllers.h"

namespace app {

namespace {

// T serves both the registration and pageController, so the two cannot disagree. It must be
// default-constructible, because the factory passes no services.
template <typename T>
RouteDefinition noticeRoute(const char* name, const char* pageFile) {
    RouteDefinition route;
    route.name = QString::fromLatin1(name);
    route.page = modulePage(QStringLiteral("pages/notice/") + QLatin1String(pageFile));
    route.binding = [](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                       const QVariantMap&) {
        // A factory is registered here, not a finished controller.
        registry.lazyPut<T>([] { return std::make_unique<T>(); }, scope);
    };
    route.pageController = pageControllerOf<T>();
    return route;
}

}  // namespace

RouteDefinition noticeListRoute(AppServices&) {
    return noticeRoute<NoticeListController>("/notice-list", "NoticeListPage.qml");
}

RouteDefinition noticeDetailRoute(AppServices&) {
    return noticeRoute<NoticeDetailController>("/notice-detail", "NoticeDetailPage.qml");
}

}  // namespace app
