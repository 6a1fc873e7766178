// Command-line arguments as the engine takes them: UTF-8 texts, program path excluded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace runner {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// argv[1..] in order; an argument that is not valid UTF-8 becomes an empty text in its place,
// so the positions of the others are kept.
std::vector<std::string> utf8Arguments(int argc, const char* const* argv);

}  // namespace runner
