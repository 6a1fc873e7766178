// Which modifier key (family and side) a key event comes from.
#pragma once

#include <QtGlobal>
#include <optional>

namespace app {

enum class ModifierFamily { Ctrl, Shift, Alt, Meta };
enum class ModifierSide { Left, Right };

struct ModifierKey {
    ModifierFamily family;
    ModifierSide side;
};

// The keysym decides when it names a modifier; otherwise the Qt key does, and a modifier whose
// side Qt does not tell counts as the left one. Nothing for keys that are not modifiers.
std::optional<ModifierKey> modifierKeyOf(int qtKey, quint32 keysym);

}  // namespace app
