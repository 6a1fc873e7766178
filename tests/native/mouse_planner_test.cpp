// The pointer rules: clamping, wheel steps and the actions of each mouse mask.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "native/tminput/src/common/MousePlanner.h"
#include "native/tminput/src/x11/X11Buttons.h"

namespace tminput {

// GoogleTest finds PrintTo by argument-dependent lookup when it prints a failed comparison. It
// therefore has to live in the namespace of PointerAction itself, not in the unnamed namespace
// below.
void PrintTo(const PointerAction& action, std::ostream* out) {
    switch (action.kind) {
        case PointerActionKind::MoveTo:
            *out << "move " << action.x << "," << action.y;
            return;
        case PointerActionKind::Press:
            *out << "press " << static_cast<int>(action.button);
            return;
        case PointerActionKind::Release:
            *out << "release " << static_cast<int>(action.button);
            return;
    }
}

namespace {

TEST(PointerClamping, KeepsCoordinatesOnTheScreen) {
    struct Case {
        int value;
        int extent;
        int expected;
    };
    // Valid coordinates run from 0 to extent - 1, so 10 in an extent of 10 becomes 9. An extent of
    // zero or less has no valid coordinate, and the result is then 0.
    for (const Case& c :
         {Case{5, 10, 5}, Case{0, 10, 0}, Case{9, 10, 9}, Case{10, 10, 9}, Case{-1, 10, 0},
          Case{INT_MAX, 1024, 1023}, Case{INT_MIN, 1024, 0}, Case{3, 0, 0}, Case{3, -5, 0}}) {
        EXPECT_EQ(clampToExtent(c.value, c.extent), c.expected)
            << c.value << " in extent " << c.extent;
    }
}

TEST(WheelSteps, OneStepPerNotchAtLeastOneAtMostTwenty) {
    struct Case {
        int amount;
        int steps;
    };
    // A notch is 120, and amounts round to the nearest notch with halves going away from zero: 179
    // gives 1, 180 (1.5 notches) gives 2 and 300 (2.5) gives 3. A non-zero amount below a notch
    // still gives one step in its direction. INT_MIN is included because its absolute value does
    // not fit in an int.
    for (const Case& c :
         {Case{0, 0}, Case{120, 1}, Case{-120, -1}, Case{5, 1}, Case{-1, -1}, Case{179, 1},
          Case{180, 2}, Case{-240, -2}, Case{300, 3}, Case{2400, 20}, Case{2460, 20},
          Case{100000, 20}, Case{INT_MAX, 20}, Case{INT_MIN, -20}}) {
        EXPECT_EQ(wheelSteps(c.amount), c.steps) << "amount " << c.amount;
    }
}

// For mask 301, x and y are the horizontal and vertical wheel amounts; for the moving masks they
// are screen coordinates. The title becomes part of the test name, so it may hold only letters and
// digits and must be unique in the suite.
struct MaskCase {
    const char* title;
    int mask;
    int x;
    int y;
    std::vector<PointerAction> actions;
};

void PrintTo(const MaskCase& c, std::ostream* out) {
    *out << c.title;
}

PointerAction moveTo(int x, int y) {
    return PointerAction::moveTo(x, y);
}
// Each press is followed by its own release before the next press, so two clicks are four actions
// and the button is up at the end. A count of 0 gives an empty plan.
std::vector<PointerAction> clicks(PointerButton button, int count) {
    std::vector<PointerAction> actions;
    for (int i = 0; i < count; ++i) {
        actions.push_back(PointerAction::press(button));
        actions.push_back(PointerAction::release(button));
    }
    return actions;
}
// The first list is taken by value, so it can be extended and returned without touching the
// caller's list.
std::vector<PointerAction> concat(std::vector<PointerAction> first,
                                  const std::vector<PointerAction>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

constexpr ScreenSize kScreen{1024, 768};
constexpr auto kPrimary = PointerButton::Primary;

class MouseMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MouseMasks, PlanOnA1024x768Screen) {
    // The vectors are compared element by element, so the order of the actions is checked as well
    // as their content.
    EXPECT_EQ(planMouseCommand(GetParam().mask, GetParam().x, GetParam().y, kScreen),
              GetParam().actions);
}

// Positive wheel amounts mean up and left, negative ones down and right. For x = -120 and y = 240
// the plan is two WheelUp clicks and then one WheelRight click, since the vertical axis is planned
// first. Moving masks clamp to the last pixel, so 5000 becomes 1023 on a screen 1024 wide.
INSTANTIATE_TEST_SUITE_P(
    Masks, MouseMasks,
    ::testing::Values(
        MaskCase{"Move", 8, 300, 200, {moveTo(300, 200)}},
        MaskCase{"MoveClampsPastTheEdges", 8, 5000, -20, {moveTo(1023, 0)}},
        MaskCase{"MoveClampsBeforeTheEdges", 8, -1, 768, {moveTo(0, 767)}},
        MaskCase{"MoveAndPress", 9, 10, 20, {moveTo(10, 20), PointerAction::press(kPrimary)}},
        MaskCase{"MoveAndReleaseClamped",
                 10,
                 -5,
                 800,
                 {moveTo(0, 767), PointerAction::release(kPrimary)}},
        MaskCase{"ClickIgnoresThePosition", 201, 500, 500, clicks(kPrimary, 1)},
        MaskCase{"DoubleClick", 202, 0, 0, clicks(kPrimary, 2)},
        MaskCase{"RightClick", 203, 0, 0, clicks(PointerButton::Secondary, 1)},
        MaskCase{"WheelUpOneNotch", 301, 0, 120, clicks(PointerButton::WheelUp, 1)},
        MaskCase{"WheelDownTwoNotches", 301, 0, -240, clicks(PointerButton::WheelDown, 2)},
        MaskCase{"SmallWheelAmountStillScrolls", 301, 0, 5, clicks(PointerButton::WheelUp, 1)},
        MaskCase{"WheelLeft", 301, 5, 0, clicks(PointerButton::WheelLeft, 1)},
        MaskCase{"WheelRight", 301, -360, 0, clicks(PointerButton::WheelRight, 3)},
        MaskCase{"WheelBothAxesVerticalFirst", 301, -120, 240,
                 concat(clicks(PointerButton::WheelUp, 2), clicks(PointerButton::WheelRight, 1))},
        MaskCase{
            "HugeWheelIsCapped", 301, INT_MAX, INT_MIN,
            concat(clicks(PointerButton::WheelDown, 20), clicks(PointerButton::WheelLeft, 20))},
        MaskCase{"WheelWithoutAmountDoesNothing", 301, 0, 0, {}},
        MaskCase{"AndroidBackDoesNothing", 18, 1, 1, {}},
        MaskCase{"AndroidNavigation33DoesNothing", 33, 1, 1, {}},
        MaskCase{"AndroidNavigation34DoesNothing", 34, 1, 1, {}},
        MaskCase{"UnknownMasksDoNothing", 0, 1, 1, {}},
        MaskCase{"NeighbourOfWheelDoesNothing", 302, 0, 120, {}},
        MaskCase{"NeighbourOfMoveDoesNothing", 7, 300, 200, {}}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.title); });

// X reports wheel steps as buttons 4 to 7, which is why a scroll step is planned as a press and a
// release. Button 2 is the middle button, so Secondary has to be 3.
TEST(X11Buttons, LogicalNumbers) {
    EXPECT_EQ(x11LogicalButton(PointerButton::Primary), 1);
    EXPECT_EQ(x11LogicalButton(PointerButton::Secondary), 3);
    EXPECT_EQ(x11LogicalButton(PointerButton::WheelUp), 4);
    EXPECT_EQ(x11LogicalButton(PointerButton::WheelDown), 5);
    EXPECT_EQ(x11LogicalButton(PointerButton::WheelLeft), 6);
    EXPECT_EQ(x11LogicalButton(PointerButton::WheelRight), 7);
}

// In a pointer mapping, the entry at index i is the logical number that physical button i + 1
// produces. Injection names physical buttons, so the lookup runs backwards: in leftHanded, logical
// 1 stands at index 2 and the answer is 3.
TEST(X11Buttons, PhysicalButtonUndoesThePointerMapping) {
    const std::vector<unsigned char> identity = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<unsigned char> leftHanded = {3, 2, 1, 4, 5, 6, 7, 8, 9};
    // A 0 entry disables that physical button, so no entry here yields logical 1.
    const std::vector<unsigned char> firstDisabled = {0, 2, 3};
    for (int logical = 1; logical <= 7; ++logical) {
        EXPECT_EQ(physicalButtonFor(logical, identity), logical);
    }
    EXPECT_EQ(physicalButtonFor(1, leftHanded), 3);
    EXPECT_EQ(physicalButtonFor(3, leftHanded), 1);
    EXPECT_EQ(physicalButtonFor(4, leftHanded), 4);
    EXPECT_EQ(physicalButtonFor(1, firstDisabled), 1);  // nothing maps to 1: send 1 anyway
    // With an empty mapping there is nothing to search, and the logical number is returned
    // unchanged.
    EXPECT_EQ(physicalButtonFor(5, {}), 5);
}

}  // namespace
}  // namespace tminput
