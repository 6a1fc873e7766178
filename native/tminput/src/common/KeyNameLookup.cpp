/*
 * Parses the numbered key names for codeForKeyName, such as "F12" or "NUM7".
 */
#include "native/tminput/src/common/KeyNameLookup.h"

namespace tminput {

std::optional<int> numberAfter(std::string_view name, std::string_view prefix, int first,
                               int last) {
    // With prefix "F", both "F" and "F123" stop here; two digits at most also keep the sum below
    // 100.
    if (!name.starts_with(prefix) || name.size() == prefix.size() ||
        name.size() > prefix.size() + 2) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(prefix.size());
    if (digits.size() == 2 && digits.front() == '0') {
        return std::nullopt;  // "F01" is not a key name
    }
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // "F12" goes 1, then 1 * 10 + 2 = 12.
        number = number * 10 + (c - '0');
    }
    if (number < first || number > last) {
        return std::nullopt;
    }
    return number;
}

}  // namespace tminput
