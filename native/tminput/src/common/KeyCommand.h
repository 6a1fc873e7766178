// The key command the controller sends, read from its JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tminput {

enum class KeyDirection { Down, Up };

struct ModifierFlags {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    bool operator==(const ModifierFlags&) const = default;
};

struct KeyCommand {
    std::string name;  // the controller's key name, never empty
    KeyDirection direction = KeyDirection::Down;
    ModifierFlags modifiers;

    bool operator==(const KeyCommand&) const = default;
};

// {"LogicalKey": name or null, "Type": "down" or "up", "Ctrl", "Shift", "Alt", "Meta": bools}.
// Nothing for text that is not such an object (every member present and of its type, the type
// one of the two words), and nothing for a null or empty name: a key without a name has nothing
// to press.
std::optional<KeyCommand> parseKeyCommand(std::string_view json);

}  // namespace tminput
