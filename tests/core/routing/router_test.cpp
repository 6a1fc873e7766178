/*
 * Checks how the router turns route names into a stack of open routes and into signals for whoever
 * shows the pages. Opening a route asks its guard, runs its binding, which registers a controller
 * under the route's scope, and looks that controller up for the page. All test routes register the
 * same controller type in one registry, so a route opened on top of another shares the lower one's
 * controller until that scope is released. The tests read the stack, the signals' arguments, the
 * list of controllers made and the counts.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>

#include "app/core/routing/Router.h"
#include "tests/core/routing/test_controllers.h"
#include "tests/support/qt_wait.h"

namespace {

using app::ControllerRegistry;
using app::RouteDefinition;
using app::Router;
using tmtest::Counters;
using tmtest::CountingController;

// Gives the same answer for every route: a target to redirect to, or nothing to let the route
// open.
class AlwaysTo : public app::RouteGuard {
public:
    explicit AlwaysTo(std::optional<QString> target) : target_(std::move(target)) {}
    std::optional<QString> redirect(const QString&) const override { return target_; }

private:
    std::optional<QString> target_;
};

class RouterTest : public ::testing::Test {
protected:
    // Builds a route that leaves traces. The binding stores the parameters each time it runs, but
    // a name is added to made only when the factory runs, so a route that shares an existing
    // controller shows up in lastParams and not in made. Only "/up" has a transition of its own.
    RouteDefinition route(const QString& name, std::shared_ptr<const app::RouteGuard> guard = {}) {
        return {name,
                QUrl("qrc:/" + name + ".qml"),
                name == "/up" ? "downToUp" : "",
                guard,
                [this, name](ControllerRegistry& registry, ControllerRegistry::Scope scope,
                             const QVariantMap& params) {
                    lastParams = params;
                    registry.lazyPut<CountingController>(
                        [this, name] {
                            made << name;
                            return std::make_unique<CountingController>(&counters);
                        },
                        scope);
                },
                [](ControllerRegistry& registry) -> QObject* {
                    // This lookup is what makes the factory run, giving the page its controller.
                    return registry.find<CountingController>();
                }};
    }
    std::unique_ptr<Router> makeRouter(std::vector<RouteDefinition> routes) {
        return std::make_unique<Router>(registry, std::move(routes));
    }

    // Declared before the registry and so destroyed after it, because controllers that the
    // registry still owns count their destruction here.
    Counters counters;
    ControllerRegistry registry;
    QStringList made;
    QVariantMap lastParams;
};

// Of the three routes opened first, only two are pushes; offAllNamed emits the replace signal
// instead. Its second use drops both "/home" and "/a", so it must work from a stack of any depth.
TEST_F(RouterTest, PushReplaceAllAndBackKeepTheStack) {
    auto router = makeRouter({route("/home"), route("/a"), route("/up")});
    QSignalSpy pushes(router.get(), &Router::pushRequested);
    QSignalSpy replaces(router.get(), &Router::replaceAllRequested);
    QSignalSpy pops(router.get(), &Router::popRequested);

    EXPECT_TRUE(router->offAllNamed("/home"));
    EXPECT_TRUE(router->toNamed("/a", {{"id", 3}}));
    EXPECT_TRUE(router->toNamed("/up"));
    EXPECT_EQ(router->stack(), (QStringList{"/home", "/a", "/up"}));
    // "/up" was opened without parameters and must not inherit the id 3 given to "/a".
    EXPECT_EQ(lastParams, QVariantMap());
    ASSERT_EQ(pushes.size(), 2);
    // Argument 3 of the push signal is the transition.
    EXPECT_EQ(pushes.at(1).at(3).toString(), "downToUp");
    EXPECT_EQ(pushes.at(0).at(2).toMap().value("params").toMap().value("id").toInt(), 3);

    router->back();
    EXPECT_EQ(router->stack(), (QStringList{"/home", "/a"}));
    EXPECT_EQ(pops.size(), 1);

    EXPECT_TRUE(router->offAllNamed("/up"));
    EXPECT_EQ(router->stack(), QStringList{"/up"});
    EXPECT_EQ(replaces.size(), 2);
}

// The query is cut off the name before the route is looked up, and its values are decoded:
// "%E5%8D%8F%E8%AE%AE" becomes "协议". They are merged with the map passed in, so the binding sees
// three parameters while the stack holds just "/agreement".
TEST_F(RouterTest, QueryInTheRouteNameBecomesParameters) {
    auto router = makeRouter({route("/home"), route("/agreement")});
    router->offAllNamed("/home");
    QSignalSpy pushes(router.get(), &Router::pushRequested);
    EXPECT_TRUE(router->toNamed("/agreement?type=user&title=%E5%8D%8F%E8%AE%AE", {{"extra", 1}}));
    EXPECT_EQ(router->currentRoute(), "/agreement");
    EXPECT_EQ(lastParams,
              (QVariantMap{{"type", "user"}, {"title", QString("协议")}, {"extra", 1}}));
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes.at(0).at(2).toMap().value("params").toMap().value("type"), "user");
}

// Popping the last route would leave nothing to show, so neither the stack nor the signals may
// change.
TEST_F(RouterTest, BackOnTheLastRouteIsIgnored) {
    auto router = makeRouter({route("/home")});
    router->offAllNamed("/home");
    QSignalSpy pops(router.get(), &Router::popRequested);
    router->back();
    EXPECT_EQ(router->stack(), QStringList{"/home"});
    EXPECT_EQ(pops.size(), 0);
}

// The name is checked before anything is closed; offAllNamed with a wrong name would otherwise
// empty the stack.
TEST_F(RouterTest, UnknownRouteChangesNothing) {
    auto router = makeRouter({route("/home")});
    router->offAllNamed("/home");
    EXPECT_FALSE(router->toNamed("/nowhere"));
    EXPECT_FALSE(router->offAllNamed("/nowhere"));
    EXPECT_EQ(router->stack(), QStringList{"/home"});
}

TEST_F(RouterTest, PageGetsTheControllerItsBindingRegistered) {
    auto router = makeRouter({route("/a")});
    QSignalSpy replaces(router.get(), &Router::replaceAllRequested);
    router->offAllNamed("/a");
    ASSERT_EQ(replaces.size(), 1);
    auto* controller = replaces.at(0).at(2).toMap().value("controller").value<QObject*>();
    EXPECT_EQ(controller, registry.find<CountingController>());
    EXPECT_EQ(made, QStringList{"/a"});
}

// Closing a route and destroying its controller are separate steps. Replacing "/home" makes closed
// 1, and since it had no page the controller is destroyed soon after. Replacing "/a" makes closed
// 2, but destroyed stays 1 while the page exists, because a page may still use its controller, and
// becomes 2 when the page goes.
TEST_F(RouterTest, ClosedRouteReleasesItsControllersWithItsPage) {
    auto router = makeRouter({route("/home"), route("/a")});
    router->offAllNamed("/home");
    // /home's binding registered the type first, so /a shares its controller.
    router->toNamed("/a");
    EXPECT_EQ(made, QStringList{"/home"});

    QSignalSpy replaces(router.get(), &Router::replaceAllRequested);
    auto page = std::make_unique<QQuickItem>();
    router->offAllNamed("/a");
    // The page is tied to its route by the id in argument 0 of the signal, since a route name can
    // be opened more than once.
    router->attachPage(replaces.at(0).at(0).toInt(), page.get());
    EXPECT_EQ(counters.closed, 1);
    // The closed route had no page: its controller goes on the next turn.
    EXPECT_TRUE(tmtest::waitUntil([&] { return counters.destroyed == 1; }));

    // /a's own controller now lives until its page goes.
    router->offAllNamed("/home");
    EXPECT_EQ(counters.closed, 2);
    // The condition never holds, so this just lets the event loop run for the whole limit, giving
    // a wrongly scheduled deletion the time to happen.
    tmtest::waitUntil([] { return false; }, 50);
    EXPECT_EQ(counters.destroyed, 1);
    page.reset();
    EXPECT_EQ(counters.destroyed, 2);
}

TEST_F(RouterTest, GuardRedirectsWithoutMakingTheGuardedController) {
    auto router = makeRouter(
        {route("/home"), route("/login"), route("/setting", std::make_shared<AlwaysTo>("/login"))});
    router->offAllNamed("/home");
    // The registry keeps the first controller of a type. With that of "/home" in place, the
    // factory of "/login" would never run and made would stay empty.
    registry.release(1);  // forget /home's controller so each route makes its own
    made.clear();
    // The call returns true although another route was opened: a followed redirect counts as
    // success.
    EXPECT_TRUE(router->toNamed("/setting"));
    EXPECT_EQ(router->currentRoute(), "/login");
    EXPECT_EQ(made, QStringList{"/login"});
}

TEST_F(RouterTest, GuardThatLetsThroughOpensTheRoute) {
    auto router = makeRouter({route("/feedback", std::make_shared<AlwaysTo>(std::nullopt))});
    EXPECT_TRUE(router->offAllNamed("/feedback"));
    EXPECT_EQ(router->currentRoute(), "/feedback");
}

// The guard sends "/a" to itself, so following redirects without an end would hang. The call must
// give up with false and leave the stack empty.
TEST_F(RouterTest, GuardLoopIsRefused) {
    auto router = makeRouter({route("/a", std::make_shared<AlwaysTo>("/a"))});
    EXPECT_FALSE(router->offAllNamed("/a"));
    EXPECT_TRUE(router->stack().isEmpty());
}

}  // namespace
