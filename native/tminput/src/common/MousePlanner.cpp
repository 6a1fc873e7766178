/*
 * Translates a mouse command's mask and two numbers into pointer actions, without calling the
 * platform. planMouseCommand picks the case; positions go through clampToExtent, while wheel
 * amounts go through wheelSteps and come out as press and release pairs on a wheel button. It
 * keeps no state between commands, so a drag is a press and a release from separate commands.
 */
#include "native/tminput/src/common/MousePlanner.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "native/tminput/include/tminput/tminput.h"

namespace tminput {

namespace {

void appendClicks(std::vector<PointerAction>& actions, PointerButton button, int count) {
    for (int i = 0; i < count; ++i) {
        actions.push_back(PointerAction::press(button));
        actions.push_back(PointerAction::release(button));
    }
}

// Steps on one axis: positive amounts go to `positive`, negative ones to `negative`.
void appendWheelSteps(std::vector<PointerAction>& actions, int amount, PointerButton positive,
                      PointerButton negative) {
    const int steps = wheelSteps(amount);
    // For zero steps the choice of button does not matter, because a count of 0 appends nothing.
    appendClicks(actions, steps > 0 ? positive : negative, std::abs(steps));
}

}  // namespace

int clampToExtent(int value, int extent) {
    // std::clamp needs its lower bound not to exceed its upper one, so an empty extent is answered
    // before the call.
    if (extent <= 0) {
        return 0;
    }
    return std::clamp(value, 0, extent - 1);
}

int wheelSteps(int amount) {
    if (amount == 0) {
        return 0;
    }
    // 64 bits: the magnitude of INT_MIN does not fit in an int.
    const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(amount));
    // Adding half a notch before dividing rounds to nearest: with 120 units a notch, 179 gives 239
    // / 120 = 1 and 180 gives 240 / 120 = 2. An amount of 30 gives 90 / 120 = 0, which the clamp
    // below raises to 1.
    const std::int64_t rounded =
        (magnitude + TMINPUT_WHEEL_UNITS_PER_NOTCH / 2) / TMINPUT_WHEEL_UNITS_PER_NOTCH;
    const int steps =
        static_cast<int>(std::clamp<std::int64_t>(rounded, 1, TMINPUT_WHEEL_MAX_STEPS));
    return amount > 0 ? steps : -steps;
}

std::vector<PointerAction> planMouseCommand(int mask, int x, int y, ScreenSize screen) {
    std::vector<PointerAction> actions;
    const auto moveTo = [&] {
        actions.push_back(
            PointerAction::moveTo(clampToExtent(x, screen.width), clampToExtent(y, screen.height)));
    };
    switch (mask) {
        case TMINPUT_MOUSE_MOVE:
            moveTo();
            break;
        case TMINPUT_MOUSE_MOVE_AND_PRESS:
            moveTo();
            actions.push_back(PointerAction::press(PointerButton::Primary));
            break;
        case TMINPUT_MOUSE_MOVE_AND_RELEASE:
            moveTo();
            actions.push_back(PointerAction::release(PointerButton::Primary));
            break;
        // Clicks add no move, so x and y are ignored and the click lands wherever the pointer is.
        case TMINPUT_MOUSE_CLICK:
            appendClicks(actions, PointerButton::Primary, 1);
            break;
        case TMINPUT_MOUSE_DOUBLE_CLICK:
            appendClicks(actions, PointerButton::Primary, 2);
            break;
        case TMINPUT_MOUSE_RIGHT_CLICK:
            appendClicks(actions, PointerButton::Secondary, 1);
            break;
        case TMINPUT_MOUSE_WHEEL:
            // Here x and y are signed wheel amounts, not a position. A positive y scrolls up and a
            // positive x scrolls left; if both are set, the vertical steps come first.
            appendWheelSteps(actions, y, PointerButton::WheelUp, PointerButton::WheelDown);
            appendWheelSteps(actions, x, PointerButton::WheelLeft, PointerButton::WheelRight);
            break;
        default:
            // The Android navigation masks and anything unknown: a desktop has no counterpart.
            break;
    }
    return actions;
}

}  // namespace tminput
