// Named navigation over the view's page stack. The router keeps the stack of open routes, runs
// guards and bindings, and asks the view (the root QML StackView) to push, replace or pop pages.
// A closed route's controllers are released from the registry at once and deleted together with
// their page, after its exit transition.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <vector>

#include "app/core/routing/ControllerRegistry.h"
#include "app/core/routing/RouteDefinition.h"

namespace app {

class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
public:
    Router(ControllerRegistry& registry, std::vector<RouteDefinition> routes,
           QObject* parent = nullptr);

    // Opens the route on top of the stack. False when the route is unknown. The name may carry a
    // query ("/agreement?type=user") whose items join the parameters.
    Q_INVOKABLE bool toNamed(const QString& route, const QVariantMap& params = {});
    // Closes every open route and opens this one alone.
    Q_INVOKABLE bool offAllNamed(const QString& route, const QVariantMap& params = {});
    // Closes the top route; the last route stays.
    Q_INVOKABLE void back();

    // The view reports the page it made for a route, so the route's controllers die with it.
    Q_INVOKABLE void attachPage(int scope, QQuickItem* page);

    QString currentRoute() const;
    QStringList stack() const;
    bool hasRoute(const QString& route) const;

signals:
    // properties holds "controller" (QObject*, may be null) and "params" (QVariantMap).
    void pushRequested(int scope, const QUrl& page, const QVariantMap& properties,
                       const QString& transition);
    void replaceAllRequested(int scope, const QUrl& page, const QVariantMap& properties,
                             const QString& transition);
    void popRequested();
    void stackChanged();

private:
    struct OpenRoute {
        QString name;
        ControllerRegistry::Scope scope;
        QPointer<QQuickItem> page;
    };
    const RouteDefinition* resolve(const QString& requested) const;
    bool open(const QString& requested, const QVariantMap& givenParams, bool replaceAll);
    void close(const OpenRoute& route);

    ControllerRegistry& registry_;
    std::vector<RouteDefinition> routes_;
    std::vector<OpenRoute> stack_;
    ControllerRegistry::Scope nextScope_ = ControllerRegistry::kPermanent + 1;
};

}  // namespace app
