/*
 * Answers lookups on a flat array of keysyms that is divided into equal rows, one per keycode
 * starting at minKeycode_. Every access goes through the same index arithmetic and bounds check,
 * so keycodes outside the mapping read as empty and writes to them are ignored. It changes only
 * this copy; the caller updates the server itself.
 */
#include "native/tminput/src/x11/CoreKeymap.h"

#include <algorithm>

namespace tminput {

// The row width is kept at 1 or more because keycodeCount divides by it. X11Backend passes 0 with
// an empty vector when the server returns no mapping, which then gives a count of 0.
CoreKeymap::CoreKeymap(int minKeycode, int keysymsPerKeycode, std::vector<KeySym> keysyms)
    : minKeycode_(minKeycode),
      keysymsPerKeycode_(std::max(keysymsPerKeycode, 1)),
      keysyms_(std::move(keysyms)) {}

int CoreKeymap::keycodeCount() const {
    return static_cast<int>(keysyms_.size()) / keysymsPerKeycode_;
}

std::span<const KeySym> CoreKeymap::row(Keycode keycode) const {
    // The subtraction is done in int, so a keycode below the minimum gives a negative index. With
    // minimum 8 and 7 keysyms per keycode, keycode 10 has index 2 and entries 14 to 20.
    const int index = keycode - minKeycode_;
    if (index < 0 || index >= keycodeCount()) {
        return {};
    }
    return std::span<const KeySym>(keysyms_).subspan(
        static_cast<std::size_t>(index) * keysymsPerKeycode_, keysymsPerKeycode_);
}

std::optional<CoreKeymap::Keycode> CoreKeymap::keycodeTyping(
    KeySym keysym, const std::function<bool(Keycode)>& skip) const {
    // NoSymbol marks unused entries, so searching for it would match a keycode that types nothing.
    if (keysym == NoSymbol) {
        return std::nullopt;
    }
    for (int index = 0; index < keycodeCount(); ++index) {
        const auto keycode = static_cast<Keycode>(minKeycode_ + index);
        // X11Backend skips the pool's spare keycodes here, so lent keys are found through
        // SpareKeycodePool::assign, which also refreshes their last use.
        if (baseKeysym(keycode) == keysym && !skip(keycode)) {
            return keycode;
        }
    }
    return std::nullopt;
}

KeySym CoreKeymap::baseKeysym(Keycode keycode) const {
    const std::span<const KeySym> keysyms = row(keycode);
    return keysyms.empty() ? NoSymbol : keysyms.front();
}

std::vector<CoreKeymap::Keycode> CoreKeymap::emptyKeycodes() const {
    std::vector<Keycode> empty;
    for (int index = 0; index < keycodeCount(); ++index) {
        const auto keycode = static_cast<Keycode>(minKeycode_ + index);
        const std::span<const KeySym> keysyms = row(keycode);
        if (std::all_of(keysyms.begin(), keysyms.end(),
                        [](KeySym keysym) { return keysym == NoSymbol; })) {
            empty.push_back(keycode);
        }
    }
    return empty;
}

void CoreKeymap::setKeysyms(Keycode keycode, std::span<const KeySym> keysyms) {
    const int index = keycode - minKeycode_;
    if (index < 0 || index >= keycodeCount()) {
        return;
    }
    const auto first = keysyms_.begin() + static_cast<std::ptrdiff_t>(index) * keysymsPerKeycode_;
    // The row width is fixed: surplus keysyms are dropped and missing levels are cleared, so
    // nothing of the old binding remains.
    for (int level = 0; level < keysymsPerKeycode_; ++level) {
        first[level] = level < static_cast<int>(keysyms.size()) ? keysyms[level] : NoSymbol;
    }
}

}  // namespace tminput
