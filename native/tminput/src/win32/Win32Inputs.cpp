/*
 * Converts one planned pointer action into the mouse records SendInput takes. Moves become
 * absolute coordinates scaled from pixels, button actions become left or right events according to
 * the swap setting, and wheel presses become one notch each.
 */
#include "native/tminput/src/win32/Win32Inputs.h"

namespace tminput {

namespace {

INPUT mouseRecord(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

LONG normalizedCoordinate(int value, int extent) {
    if (extent <= 0) {
        return 0;
    }
    // Adding extent - 1 makes the division round up. For pixel 1 of 1920 this is 67455 / 1920 =
    // 35, which maps back to pixel 1, while 34 would map back to pixel 0. The product is formed in
    // 64 bits because it outgrows 32 bits from value 32768 on.
    const long long scaled = (static_cast<long long>(value) * 65536 + extent - 1) / extent;
    // A value equal to the extent would scale to 65536, one past the largest coordinate.
    return static_cast<LONG>(scaled > 65535 ? 65535 : scaled);
}

std::vector<INPUT> pointerInputs(const PointerAction& action, ScreenSize screen,
                                 bool buttons_swapped) {
    if (action.kind == PointerActionKind::MoveTo) {
        // Without MOUSEEVENTF_ABSOLUTE the two numbers would be taken as a relative movement.
        return {mouseRecord(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                            normalizedCoordinate(action.x, screen.width),
                            normalizedCoordinate(action.y, screen.height))};
    }
    const bool press = action.kind == PointerActionKind::Press;
    // One notch in wheel units; a negative amount turns the wheel towards the user (down) or left.
    constexpr DWORD kNotch = WHEEL_DELTA;
    // mouseData is unsigned, so the negative notch is stored as its two's complement bit pattern.
    constexpr DWORD kBackNotch = static_cast<DWORD>(-WHEEL_DELTA);
    switch (action.button) {
        case PointerButton::Primary:
        case PointerButton::Secondary: {
            // The inequality acts as an exclusive or: Primary gives left when not swapped and
            // right when swapped, and Secondary the reverse.
            const bool left = (action.button == PointerButton::Primary) != buttons_swapped;
            const DWORD flags = left ? (press ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP)
                                     : (press ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
            return {mouseRecord(flags)};
        }
        case PointerButton::WheelUp:
            // planMouseCommand emits a press and a release for each wheel step, so three steps
            // yield three records, not six.
            return press ? std::vector<INPUT>{mouseRecord(MOUSEEVENTF_WHEEL, 0, 0, kNotch)}
                         : std::vector<INPUT>{};
        case PointerButton::WheelDown:
            return press ? std::vector<INPUT>{mouseRecord(MOUSEEVENTF_WHEEL, 0, 0, kBackNotch)}
                         : std::vector<INPUT>{};
        case PointerButton::WheelLeft:
            return press ? std::vector<INPUT>{mouseRecord(MOUSEEVENTF_HWHEEL, 0, 0, kBackNotch)}
                         : std::vector<INPUT>{};
        case PointerButton::WheelRight:
            return press ? std::vector<INPUT>{mouseRecord(MOUSEEVENTF_HWHEEL, 0, 0, kNotch)}
                         : std::vector<INPUT>{};
    }
    return {};
}

}  // namespace tminput
