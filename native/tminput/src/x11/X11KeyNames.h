// The controller's key names as X11 keysyms, and which keysyms are modifier keys.
#pragma once

#include <X11/X.h>

#include <optional>
#include <string_view>

#include "native/tminput/src/common/KeyPlanner.h"

namespace tminput {

// The keysym of a key name (case-sensitive); nothing for a name the controller does not send.
// Letters name the key, not the character: "A" is the a key, and the Shift flag decides the case.
std::optional<KeySym> keysymForName(std::string_view name);

// The modifier a keysym's key is (both Controls, both Shifts, both Alts, both Supers), or nothing.
std::optional<Modifier> modifierForKeysym(KeySym keysym);

// The left-hand Control, Shift, Alt and Super: pressed for a key object's flags.
FlagKeys x11FlagKeys();

}  // namespace tminput
