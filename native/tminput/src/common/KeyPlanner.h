// The key rules: which keys to press and release for a key command, given the keys this library
// holds down, so that no key is left held on the host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "native/tminput/src/common/KeyCommand.h"

namespace tminput {

// A backend's key identifier (an X11 keysym, a Windows virtual-key code).
using PlatformKey = std::uint32_t;

enum class Modifier { Ctrl, Shift, Alt, Meta };

inline constexpr std::array<Modifier, 4> kAllModifiers = {Modifier::Ctrl, Modifier::Shift,
                                                          Modifier::Alt, Modifier::Meta};

bool flagOf(const ModifierFlags& flags, Modifier modifier);

// The key a command names; `modifier` is set when that key is itself a modifier key.
struct PlannedKey {
    PlatformKey key = 0;
    std::optional<Modifier> modifier;
};

// The key pressed to satisfy each modifier flag (the left-hand Control, Shift, Alt and Meta).
struct FlagKeys {
    PlatformKey ctrl = 0;
    PlatformKey shift = 0;
    PlatformKey alt = 0;
    PlatformKey meta = 0;

    PlatformKey keyFor(Modifier modifier) const;
};

struct HeldModifier {
    PlatformKey key = 0;
    Modifier modifier = Modifier::Ctrl;
};

// What this library holds pressed: modifier keys in pressing order, and the other keys.
struct HeldKeys {
    std::vector<HeldModifier> modifiers;
    std::vector<PlatformKey> keys;

    bool holdsModifier(Modifier modifier) const;
    bool holdsModifierKey(PlatformKey key) const;
    bool holdsKey(PlatformKey key) const;
    bool holds(PlatformKey key) const { return holdsModifierKey(key) || holdsKey(key); }
};

enum class KeyStepAction { Press, Release };

struct KeyStep {
    KeyStepAction action = KeyStepAction::Press;
    PlatformKey key = 0;

    static KeyStep press(PlatformKey key) { return {KeyStepAction::Press, key}; }
    static KeyStep release(PlatformKey key) { return {KeyStepAction::Release, key}; }

    bool operator==(const KeyStep&) const = default;
};

struct KeyPlan {
    std::vector<KeyStep> steps;
    HeldKeys held;  // what is held once the steps are done
};

// The steps of one key command:
// - every held modifier whose flag is false in the command is released first (an "up" the
//   controller lost cannot leave it stuck);
// - a modifier key's own "down" presses it and holds it, its "up" releases it if held;
// - another key's "down" presses the flagged modifiers that are not held, presses the key (again,
//   for auto-repeat) and then releases the modifiers it pressed for this key alone;
// - another key's "up" releases it if this library pressed it, and does nothing otherwise.
KeyPlan planKeyCommand(KeyDirection direction, const ModifierFlags& flags, const PlannedKey& key,
                       const FlagKeys& flagKeys, const HeldKeys& held);

}  // namespace tminput
