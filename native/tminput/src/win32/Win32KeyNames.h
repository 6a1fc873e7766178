// The controller's key names as Windows virtual-key codes, and which of them are modifier keys.
#pragma once

#include <optional>
#include <string_view>

#include "native/tminput/src/common/KeyPlanner.h"

namespace tminput {

// The virtual key of a key name (case-sensitive); nothing for a name the controller does not send.
// Letters name the key, not the character: "A" is the a key, and the Shift flag decides the case.
std::optional<PlatformKey> virtualKeyForName(std::string_view name);

// The modifier a virtual key is (both Controls, both Shifts, both Alts, both Windows keys).
std::optional<Modifier> modifierForVirtualKey(PlatformKey key);

// The left-hand Control, Shift, Alt and Windows key: pressed for a key object's flags.
FlagKeys win32FlagKeys();

// Keys whose scan code comes with the extended prefix (the navigation block, the right-hand
// modifiers, the keypad's divide, the Windows and menu keys): without the flag they would reach
// applications as their keypad twins.
bool isExtendedKey(PlatformKey key);

}  // namespace tminput
