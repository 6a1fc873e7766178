/*
 * Checks a registry that holds one controller for each type, tied to a numbered scope. put takes a
 * finished controller and starts it, lazyPut takes a factory that runs at the first find, and
 * release closes what a scope holds and hands it back. The tests tell these steps apart by the
 * counts that the controllers keep in a shared Counters, and tell instances of one type apart by
 * their tag.
 */
#include <gtest/gtest.h>

#include "app/core/routing/ControllerRegistry.h"
#include "tests/core/routing/test_controllers.h"
#include "tests/support/qt_wait.h"

namespace {

using app::ControllerRegistry;
using tmtest::Counters;
using tmtest::CountingController;
using tmtest::OtherController;

// put returns the controller that is registered afterwards, so a caller must use the result and
// not the object it passed in. The refused instance is destroyed without having been started,
// hence one start for two controllers. A factory for a type already present is dropped too;
// otherwise the tag would be 3.
TEST(ControllerRegistry, FirstRegistrationOfATypeWins) {
    Counters counters;
    ControllerRegistry registry;
    auto* first = registry.put(std::make_unique<CountingController>(&counters, 1), 7);
    auto* second = registry.put(std::make_unique<CountingController>(&counters, 2), 7);
    EXPECT_EQ(first, second);
    EXPECT_EQ(registry.find<CountingController>()->tag, 1);
    EXPECT_EQ(counters.started, 1);
    EXPECT_EQ(counters.destroyed, 1);  // the refused instance

    registry.lazyPut<CountingController>(
        [&] { return std::make_unique<CountingController>(&counters, 3); }, 7);
    EXPECT_EQ(registry.find<CountingController>()->tag, 1);
}

// A type counts as registered from lazyPut on, before any instance exists, so isRegistered must
// not run the factory. The second find returns the first one's object and doesn't start it again.
TEST(ControllerRegistry, FactoryRunsAtTheFirstLookupAndStartsOnce) {
    Counters counters;
    ControllerRegistry registry;
    int made = 0;
    registry.lazyPut<CountingController>(
        [&] {
            ++made;
            return std::make_unique<CountingController>(&counters);
        },
        3);
    EXPECT_TRUE(registry.isRegistered<CountingController>());
    EXPECT_EQ(made, 0);
    auto* a = registry.find<CountingController>();
    auto* b = registry.find<CountingController>();
    EXPECT_EQ(a, b);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(counters.started, 1);
}

// Callers can ask for a type that may be absent, but have to check for null.
TEST(ControllerRegistry, UnregisteredLookupYieldsNullWithoutCrashing) {
    ControllerRegistry registry;
    EXPECT_EQ(registry.find<CountingController>(), nullptr);
    EXPECT_FALSE(registry.isRegistered<CountingController>());
}

// Without a scope argument put uses the permanent scope, so releasing scope 5 must leave that
// controller open and findable.
TEST(ControllerRegistry, ReleaseClosesOnlyTheScopesControllers) {
    Counters routed, permanent;
    ControllerRegistry registry;
    registry.put(std::make_unique<OtherController>(&permanent));
    registry.lazyPut<CountingController>(
        [&] { return std::make_unique<CountingController>(&routed); }, 5);
    // Runs the factory; without this lookup the scope would have no controller to close.
    registry.find<CountingController>();

    auto released = registry.release(5);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(routed.closed, 1);
    EXPECT_FALSE(registry.isRegistered<CountingController>());
    EXPECT_NE(registry.find<OtherController>(), nullptr);
    EXPECT_EQ(permanent.closed, 0);

    // The permanent scope is never released.
    EXPECT_TRUE(registry.release(ControllerRegistry::kPermanent).empty());
    EXPECT_TRUE(registry.isRegistered<OtherController>());
}

// There is nothing to hand back, but the factory itself must go: a later find would otherwise
// create a controller for a scope that has ended.
TEST(ControllerRegistry, ReleasedFactoryThatNeverRanLeavesNothing) {
    Counters counters;
    ControllerRegistry registry;
    registry.lazyPut<CountingController>(
        [&] { return std::make_unique<CountingController>(&counters); }, 9);
    EXPECT_TRUE(registry.release(9).empty());
    EXPECT_FALSE(registry.isRegistered<CountingController>());
    EXPECT_EQ(counters.started, 0);
}

// The rule that the first registration wins lasts only as long as its scope. Once scope 4 is
// released, the controller with tag 2 is accepted under scope 6.
TEST(ControllerRegistry, TypeCanBeRegisteredAgainAfterItsScopeWasReleased) {
    Counters counters;
    ControllerRegistry registry;
    registry.put(std::make_unique<CountingController>(&counters, 1), 4);
    registry.release(4);
    registry.put(std::make_unique<CountingController>(&counters, 2), 6);
    EXPECT_EQ(registry.find<CountingController>()->tag, 2);
}

}  // namespace
