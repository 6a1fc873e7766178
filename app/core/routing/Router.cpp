/*
 * Keeps a stack of open routes in step with the view's pages. Both opening methods meet in open(),
 * which resolves the name through the guards, closes the old routes if asked, runs the binding
 * under a fresh scope number and only then signals the view. That number ties a route to its
 * controllers in the registry and to the page that attachPage() reports later. close() needs that
 * page to decide when the controllers are deleted.
 */
#include "app/core/routing/Router.h"

#include <QUrlQuery>

#include "app/core/logging/AppLog.h"

namespace app {

Router::Router(ControllerRegistry& registry, std::vector<RouteDefinition> routes, QObject* parent)
    : QObject(parent), registry_(registry), routes_(std::move(routes)) {}

bool Router::hasRoute(const QString& route) const {
    return std::any_of(routes_.begin(), routes_.end(),
                       [&](const RouteDefinition& r) { return r.name == route; });
}

// Follows guard redirects to the entry that opens, or logs why there is none and returns null.
// Four lookups allow three redirects: A to B to C to D opens D if D's guard lets it through, while
// a fourth redirect counts as a loop. The result points into routes_, so it holds only while that
// vector is unchanged.
const RouteDefinition* Router::resolve(const QString& requested) const {
    QString name = requested;
    // A guard may redirect to a guarded route; a few hops are plenty, a loop is a table fault.
    for (int hop = 0; hop < 4; ++hop) {
        auto it = std::find_if(routes_.begin(), routes_.end(),
                               [&](const RouteDefinition& r) { return r.name == name; });
        if (it == routes_.end()) {
            AppLog::logger().error("no route named {}", name.toStdString());
            return nullptr;
        }
        const auto redirect = it->guard ? it->guard->redirect(name) : std::nullopt;
        if (!redirect) {
            return &*it;
        }
        name = *redirect;
    }
    AppLog::logger().error("route guards loop at {}", requested.toStdString());
    return nullptr;
}

bool Router::open(const QString& requested, const QVariantMap& givenParams, bool replaceAll) {
    // A route name may carry a query ("/agreement?type=user"): its items join the parameters.
    const qsizetype mark = requested.indexOf(QLatin1Char('?'));
    const QString route = mark < 0 ? requested : requested.left(mark);
    QVariantMap params = givenParams;
    // For "/agreement?type=user" the mark is at 10, which leaves "/agreement" as the route and
    // "type=user" as the query. An item replaces a given parameter of the same key.
    if (mark >= 0) {
        const QUrlQuery query(requested.mid(mark + 1));
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            params.insert(key, value);
        }
    }
    // Resolved before anything closes, so an unknown name or a guard loop returns false with the
    // stack and its controllers untouched.
    const RouteDefinition* definition = resolve(route);
    if (!definition) {
        return false;
    }
    if (replaceAll) {
        while (!stack_.empty()) {
            OpenRoute top = stack_.back();
            stack_.pop_back();
            close(top);
        }
    }
    // Each opening takes a new number, even for the same route, so a late attachPage() for a
    // closed route cannot match a newer one.
    const ControllerRegistry::Scope scope = nextScope_++;
    stack_.push_back({definition->name, scope, nullptr});
    if (definition->binding) {
        definition->binding(registry_, scope, params);
    }
    QObject* controller =
        definition->pageController ? definition->pageController(registry_) : nullptr;
    const QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue(controller)},
                                 {QStringLiteral("params"), params}};
    AppLog::logger().debug("route {} {}", replaceAll ? "replace all with" : "push",
                           definition->name.toStdString());
    if (replaceAll) {
        emit replaceAllRequested(scope, definition->page, properties, definition->transition);
    } else {
        emit pushRequested(scope, definition->page, properties, definition->transition);
    }
    emit stackChanged();
    return true;
}

bool Router::toNamed(const QString& route, const QVariantMap& params) {
    return open(route, params, false);
}

bool Router::offAllNamed(const QString& route, const QVariantMap& params) {
    return open(route, params, true);
}

void Router::back() {
    if (stack_.size() <= 1) {
        AppLog::logger().debug("back on the last route {} ignored", currentRoute().toStdString());
        return;
    }
    OpenRoute top = stack_.back();
    stack_.pop_back();
    // Has to come before popRequested: the controllers then already belong to the page and stay
    // alive through its exit.
    close(top);
    AppLog::logger().debug("route back from {} to {}", top.name.toStdString(),
                           currentRoute().toStdString());
    emit popRequested();
    emit stackChanged();
}

// The page pointer is null when no page was attached or the page is already destroyed. No parent
// would then delete the released controllers, so they are deleted from the event loop instead.
void Router::close(const OpenRoute& route) {
    auto released = registry_.release(route.scope);
    for (auto& controller : released) {
        if (route.page) {
            controller.release()->setParent(route.page);  // goes when the page goes
        } else {
            controller.release()->deleteLater();
        }
    }
}

void Router::attachPage(int scope, QQuickItem* page) {
    for (OpenRoute& route : stack_) {
        if (route.scope == scope) {
            route.page = page;
            return;
        }
    }
}

QString Router::currentRoute() const {
    return stack_.empty() ? QString() : stack_.back().name;
}

QStringList Router::stack() const {
    QStringList names;
    for (const OpenRoute& route : stack_) {
        names.append(route.name);
    }
    return names;
}

}  // namespace app
