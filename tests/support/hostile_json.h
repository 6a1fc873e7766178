// Hostile input for the readers of what peers and servers send, from a seeded generator: every
// run feeds the same cases, and a failing case names its seed and index so it can be replayed.
//
// Everything is built as text. A deeply nested value cannot be built as a JSON value in the test
// itself (dumping or copying it would overflow the test's own stack), so frames are written with
// a marker where the hostile part goes and the marker is replaced in the text.
#pragma once

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace tmtest {

class HostileJson {
public:
    using Json = nlohmann::ordered_json;

    // The text that frame() replaces; put it where the hostile part goes.
    static constexpr const char* kHole = "<<hostile>>";

    explicit HostileJson(std::uint32_t seed) : random_(seed) {}

    // The compact text of frame with the string kHole (quotes included) replaced by raw.
    static std::string frame(const Json& frame, const std::string& raw);

    // Complete JSON text nested `levels` deep: arrays, objects or both mixed, by chance.
    std::string deepText(int levels);
    // A deep text at one of the depths seen in the wild (a few hundred up to 30 000 levels).
    std::string deepText();

    // How brokenText spoils a text.
    enum class Breakage {
        Truncated,      // cut short anywhere before its end
        InvalidUtf8,    // a byte sequence that is not UTF-8 inside a string
        NulByte,        // a raw NUL byte
        HugeNumber,     // a number beyond any floating-point range (1e400)
        LoneSurrogate,  // "\ud800" with no low half
        TrailingJunk,   // more after a complete value
    };
    static constexpr Breakage kBreakages[] = {Breakage::Truncated,     Breakage::InvalidUtf8,
                                              Breakage::NulByte,       Breakage::HugeNumber,
                                              Breakage::LoneSurrogate, Breakage::TrailingJunk};
    // A text that is not JSON, made from a valid object text (one that ends in "}").
    std::string brokenText(const std::string& validObject, Breakage how);
    std::string brokenText(const std::string& validObject);

    // A valid JSON value of another type than `expected` (never null, which readers take as
    // absent): each other type in turn, with extreme numbers (-0, the ends of the 64-bit
    // ranges, numbers too large for any integer), odd and huge texts, shallow arrays and
    // objects. As text, ready for frame().
    std::string wrongValueText(Json::value_t expected);

    // A text of `bytes` bytes of varied UTF-8 (ASCII, CJK, emoji, escapes, NUL).
    std::string hugeString(std::size_t bytes);

    std::mt19937& random() { return random_; }
    template <typename T>
    T pick(const std::vector<T>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
    }
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

private:
    std::mt19937 random_;
};

}  // namespace tmtest
