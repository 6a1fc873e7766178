// One entry of the route table: a named screen, how its controller is registered, and how its
// page opens.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/routing/ControllerRegistry.h"

namespace app {

// Decides before a route opens whether the navigation goes elsewhere instead.
class RouteGuard {
public:
    virtual ~RouteGuard() = default;
    // Nothing: open the requested route; otherwise the route to open in its place.
    virtual std::optional<QString> redirect(const QString& route) const = 0;
};

struct RouteDefinition {
    QString name;
    QUrl page;           // the page's QML file
    QString transition;  // "downToUp", or empty for the default
    std::shared_ptr<const RouteGuard> guard;
    // Registers the factories of the route's controllers in the route's scope.
    std::function<void(ControllerRegistry&, ControllerRegistry::Scope, const QVariantMap& params)>
        binding;
    // The controller the page is bound to (looked up after the binding ran; may create it).
    std::function<QObject*(ControllerRegistry&)> pageController;
};

// A page of the app's QML module by its path in the module ("core/preload/SplashPage.qml").
inline QUrl modulePage(const QString& path) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Telmora/") + path);
}

// The page-controller lookup of a route whose page is bound to one controller of type T.
template <typename T>
std::function<QObject*(ControllerRegistry&)> pageControllerOf() {
    return [](ControllerRegistry& registry) -> QObject* { return registry.find<T>(); };
}

}  // namespace app
