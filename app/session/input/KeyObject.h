// The key command's data: {"LogicalKey", "Type", "Ctrl", "Shift", "Alt", "Meta"} in this order.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

struct KeyModifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    bool operator==(const KeyModifiers&) const = default;
};

enum class KeyAction { Down, Up };

// "LogicalKey" is null when the key has no name.
Json keyObject(std::optional<std::string_view> name, KeyAction action, KeyModifiers modifiers);

// The two confirmed combinations, each a down and its up so that the host does not keep the keys
// pressed: Ctrl+L (lock the screen) and Ctrl+Alt+Delete.
std::array<Json, 2> lockScreenKeys();
std::array<Json, 2> ctrlAltDelKeys();

}  // namespace app
