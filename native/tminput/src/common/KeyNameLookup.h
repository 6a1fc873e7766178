// The controller's key names resolved against one platform's key codes. Letters, digits, F1-F12
// and the keypad digits are runs of consecutive codes on every platform we inject on, so only
// where each run starts and the table of the other names differ between platforms.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace tminput {

template <typename Code>
struct KeyCodeLayout {
    Code letterA;  // "A"; "B".."Z" follow
    Code digit0;   // "0"; "1".."9" follow
    Code f1;       // "F1"; "F2".."F12" follow
    Code keypad0;  // "NUM0"; "NUM1".."NUM9" follow
    std::span<const std::pair<std::string_view, Code>> named;
};

// A name made of `prefix` and a decimal number in first..last, without a leading zero: that
// number.
std::optional<int> numberAfter(std::string_view name, std::string_view prefix, int first, int last);

// The code of a key name (case-sensitive); nothing for a name the controller does not send.
// Letters name the key, not the character: "A" is the a key, and the Shift flag decides the case.
template <typename Code>
std::optional<Code> codeForKeyName(std::string_view name, const KeyCodeLayout<Code>& layout) {
    if (name.size() == 1) {
        const char c = name.front();
        if (c >= 'A' && c <= 'Z') {
            return static_cast<Code>(layout.letterA + static_cast<Code>(c - 'A'));
        }
        if (c >= '0' && c <= '9') {
            return static_cast<Code>(layout.digit0 + static_cast<Code>(c - '0'));
        }
    }
    if (const std::optional<int> n = numberAfter(name, "F", 1, 12)) {
        return static_cast<Code>(layout.f1 + static_cast<Code>(*n - 1));
    }
    if (const std::optional<int> n = numberAfter(name, "NUM", 0, 9)) {
        return static_cast<Code>(layout.keypad0 + static_cast<Code>(*n));
    }
    for (const auto& [keyName, code] : layout.named) {
        if (keyName == name) {
            return code;
        }
    }
    return std::nullopt;
}

}  // namespace tminput
