// Pointer buttons as X11 numbers.
#pragma once

#include <span>

#include "native/tminput/src/common/MousePlanner.h"

namespace tminput {

// The logical X11 button: 1 primary, 3 secondary, 4/5 wheel up/down, 6/7 wheel left/right.
int x11LogicalButton(PointerButton button);

// The physical button to fake so that applications see the logical one. `pointerMapping` is the
// server's pointer mapping (entry i: the logical button of physical button i + 1); a left-handed
// mapping swaps 1 and 3, and the primary click must stay primary. The logical button itself when
// no physical button maps to it.
int physicalButtonFor(int logicalButton, std::span<const unsigned char> pointerMapping);

}  // namespace tminput
