/*
 * Tracks which keysym each spare keycode is lent to and picks one to reuse when none is free. A
 * counter stamps every assignment, so a smaller lastUse means an older use.
 */
#include "native/tminput/src/x11/SpareKeycodePool.h"

#include <algorithm>

namespace tminput {

SpareKeycodePool::SpareKeycodePool(std::vector<Keycode> spareKeycodes) {
    for (const Keycode keycode : spareKeycodes) {
        slots_.push_back({keycode, std::nullopt, 0});
    }
}

std::optional<SpareKeycodePool::Keycode> SpareKeycodePool::assign(
    Keysym keysym, const std::function<bool(Keysym)>& isHeld) {
    const auto bound = std::find_if(slots_.begin(), slots_.end(),
                                    [&](const Slot& slot) { return slot.keysym == keysym; });
    if (bound != slots_.end()) {
        bound->lastUse = ++useCounter_;
        return bound->keycode;
    }
    auto chosen = std::find_if(slots_.begin(), slots_.end(),
                               [](const Slot& slot) { return !slot.keysym.has_value(); });
    if (chosen == slots_.end()) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            // Every slot has a keysym at this point, since the search for a free one failed, so
            // the dereference is valid. With last uses 5, 3 and 4 and the second slot held, the
            // third is chosen.
            if (!isHeld(*it->keysym) && (chosen == slots_.end() || it->lastUse < chosen->lastUse)) {
                chosen = it;
            }
        }
    }
    if (chosen == slots_.end()) {
        return std::nullopt;
    }
    // Only the loan is recorded here; the caller must still bind the keycode on the server before
    // using it.
    chosen->keysym = keysym;
    chosen->lastUse = ++useCounter_;
    return chosen->keycode;
}

bool SpareKeycodePool::isSpare(Keycode keycode) const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [&](const Slot& slot) { return slot.keycode == keycode; });
}

}  // namespace tminput
