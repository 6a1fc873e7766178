// A copy of the server's core keyboard mapping: the keysyms of each keycode, level by level.
#pragma once

#include <X11/X.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tminput {

class CoreKeymap {
public:
    using Keycode = std::uint8_t;

    // `keysyms` holds `keysymsPerKeycode` entries for each keycode from `minKeycode` on, as
    // XGetKeyboardMapping answers.
    CoreKeymap(int minKeycode, int keysymsPerKeycode, std::vector<KeySym> keysyms);

    // The first keycode whose unshifted keysym is `keysym`, leaving out the keycodes `skip` names.
    // Only the unshifted level counts: a keysym the keymap has on another level (the keypad digits
    // sit behind Num Lock) would need a modifier state this library does not control.
    std::optional<Keycode> keycodeTyping(KeySym keysym,
                                         const std::function<bool(Keycode)>& skip) const;

    // The unshifted keysym of the keycode (NoSymbol outside the mapping).
    KeySym baseKeysym(Keycode keycode) const;

    // The keycodes without any keysym.
    std::vector<Keycode> emptyKeycodes() const;

    // Records a change made to the server's mapping: the keycode's keysyms become `keysyms`.
    void setKeysyms(Keycode keycode, std::span<const KeySym> keysyms);

private:
    std::span<const KeySym> row(Keycode keycode) const;
    int keycodeCount() const;

    int minKeycode_;
    int keysymsPerKeycode_;
    std::vector<KeySym> keysyms_;
};

}  // namespace tminput
