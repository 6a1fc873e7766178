/*
 * Turns the command line into a list of strings that are all valid UTF-8. utf8Arguments runs each
 * argument through isValidUtf8, which decodes it sequence by sequence and stops at the first
 * error.
 */
#include "runner/common/arguments.h"

namespace runner {

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t length;
        char32_t codePoint;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // Catches a sequence cut off by the end of the text, before its missing bytes are read.
        if (i + length > bytes.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Indexed by sequence length, this refuses overlong forms: C0 AF decodes to 0x2F, below
        // the 0x80 that two bytes must reach. Surrogates and values above 0x10FFFF are refused
        // too.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::vector<std::string> utf8Arguments(int argc, const char* const* argv) {
    std::vector<std::string> result;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i] ? argv[i] : "";
        // An invalid argument becomes an empty string instead of being dropped, so later ones keep
        // their positions.
        result.emplace_back(isValidUtf8(argument) ? std::string(argument) : std::string());
    }
    return result;
}

}  // namespace runner
