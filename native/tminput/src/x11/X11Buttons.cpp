/*
 * Turns a planned button into an X11 number in two steps: first the logical number that
 * applications see, then the position in the server's mapping that yields it.
 */
#include "native/tminput/src/x11/X11Buttons.h"

namespace tminput {

int x11LogicalButton(PointerButton button) {
    switch (button) {
        case PointerButton::Primary:
            return 1;
        case PointerButton::Secondary:
            return 3;
        case PointerButton::WheelUp:
            return 4;
        case PointerButton::WheelDown:
            return 5;
        case PointerButton::WheelLeft:
            return 6;
        case PointerButton::WheelRight:
            return 7;
    }
    return 1;
}

int physicalButtonFor(int logicalButton, std::span<const unsigned char> pointerMapping) {
    // With the mapping {3, 2, 1}, logical 1 is found at index 2, so physical button 3 is returned.
    for (std::size_t i = 0; i < pointerMapping.size(); ++i) {
        if (pointerMapping[i] == logicalButton) {
            return static_cast<int>(i) + 1;
        }
    }
    return logicalButton;
}

}  // namespace tminput
