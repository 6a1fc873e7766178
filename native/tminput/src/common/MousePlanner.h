// The pointer rules: what a mouse command does, as a list of actions for a backend to perform.
#pragma once

#include <vector>

namespace tminput {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Logical buttons: the wheel directions are buttons too, as the X11 protocol has them.
enum class PointerButton { Primary, Secondary, WheelUp, WheelDown, WheelLeft, WheelRight };

enum class PointerActionKind { MoveTo, Press, Release };

struct PointerAction {
    PointerActionKind kind = PointerActionKind::MoveTo;
    int x = 0;  // MoveTo only
    int y = 0;
    PointerButton button = PointerButton::Primary;  // Press and Release only

    static PointerAction moveTo(int x, int y) { return {PointerActionKind::MoveTo, x, y}; }
    static PointerAction press(PointerButton button) {
        return {PointerActionKind::Press, 0, 0, button};
    }
    static PointerAction release(PointerButton button) {
        return {PointerActionKind::Release, 0, 0, button};
    }

    bool operator==(const PointerAction&) const = default;
};

// The value moved into 0..extent-1 (0 when the extent is empty).
int clampToExtent(int value, int extent);

// The signed number of wheel steps for an amount in wheel units (120 a notch): none for 0,
// otherwise at least one, the amount over 120 rounded to the nearest step, and at most 20.
int wheelSteps(int amount);

// The actions of a mouse command on a screen of the given size (see tminput.h for the masks);
// none for a mask that does nothing here.
std::vector<PointerAction> planMouseCommand(int mask, int x, int y, ScreenSize screen);

}  // namespace tminput
