// Reading JSON that comes from outside (a peer, a server, a file): the text is refused when its
// arrays and objects nest deeper than any message this system speaks. nlohmann's parser itself is
// iterative, but copying, comparing, dumping and converting a value all recurse once per level, so
// a small text of thirty thousand "[" would overflow the stack later, wherever the value goes.
// Bounding the depth where the text is read keeps every later step shallow.
//
// Pure and without Qt, so that the app and the development server share it.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "app/core/json/Json.h"

namespace app {

// The deepest nesting accepted. Our deepest message (a REST answer: envelope, data, list, record,
// field) nests five levels; 32 leaves room for any reasonable extension and keeps recursion over
// the value to a few hundred bytes of stack.
inline constexpr int kMaxJsonNesting = 32;

// The nesting depth of a JSON text: 0 for a scalar, 1 for "[]" or "{}", one more per level.
// Brackets inside strings (escapes included) do not count. The scan stops as soon as the depth
// passes `limit`, so a hostile text costs no more than its first limit + 1 brackets; the answer is
// then limit + 1. The text need not be valid JSON: the parser judges that.
int jsonNesting(std::string_view text, int limit = kMaxJsonNesting);

enum class JsonTextFault {
    None,
    NotJson,  // not one complete JSON text (syntax, truncation, invalid UTF-8, a raw NUL byte)
    TooDeep,  // arrays and objects nest deeper than the limit
};

// What reading a text gave: the value, or why there is none.
struct BoundedJson {
    Json value = Json::value_t::discarded;
    JsonTextFault fault = JsonTextFault::None;
    int maxNesting = kMaxJsonNesting;  // the limit the text was read with

    bool ok() const { return fault == JsonTextFault::None; }
    // For log lines: "" when ok, else what was wrong ("not JSON", "nested deeper than 32 levels").
    std::string faultText() const;
};

// Parses text when it nests no deeper than maxNesting; never throws.
BoundedJson parseBoundedJson(std::string_view text, int maxNesting = kMaxJsonNesting);

// The same for any contiguous byte container (QByteArray, std::string, std::vector<char>).
template <typename Bytes>
requires requires(const Bytes& bytes) {
    { bytes.data() } -> std::convertible_to<const char*>;
    bytes.size();
}
BoundedJson parseBoundedJson(const Bytes& bytes, int maxNesting = kMaxJsonNesting) {
    return parseBoundedJson(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())),
                            maxNesting);
}

}  // namespace app
