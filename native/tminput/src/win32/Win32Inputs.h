// Pointer actions as the INPUT records SendInput takes.
#pragma once

#include <windows.h>

#include <vector>

#include "native/tminput/src/common/MousePlanner.h"

namespace tminput {

// SendInput's absolute coordinate (0..65535 over the primary screen) that lands on pixel `value`
// of an extent of `extent` pixels: the system maps a coordinate c to c * extent / 65536 rounded
// down, so the smallest c that reaches the pixel is taken.
LONG normalizedCoordinate(int value, int extent);

// The records of one pointer action. A wheel "press" is one notch; its "release" sends nothing.
// With the buttons swapped in the system settings the primary button is the right one.
std::vector<INPUT> pointerInputs(const PointerAction& action, ScreenSize screen,
                                 bool buttons_swapped);

}  // namespace tminput
