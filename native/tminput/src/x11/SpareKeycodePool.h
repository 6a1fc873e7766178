// Keycodes that the keymap leaves empty, lent to keysyms that have no key of their own so that
// such keys can still be typed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tminput {

class SpareKeycodePool {
public:
    using Keycode = std::uint8_t;
    using Keysym = std::uint32_t;

    explicit SpareKeycodePool(std::vector<Keycode> spareKeycodes);

    // The keycode lent to the keysym: the one it already has; else a keycode lent to nobody; else
    // the one used longest ago whose keysym is not held down (`isHeld`), since re-binding a held
    // key would make its release reach another key. Nothing when every keycode is held.
    std::optional<Keycode> assign(Keysym keysym, const std::function<bool(Keysym)>& isHeld);

    bool isSpare(Keycode keycode) const;

private:
    struct Slot {
        Keycode keycode = 0;
        std::optional<Keysym> keysym;
        std::uint64_t lastUse = 0;
    };

    std::vector<Slot> slots_;
    std::uint64_t useCounter_ = 0;
};

}  // namespace tminput
