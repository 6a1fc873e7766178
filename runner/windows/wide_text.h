// Wide (UTF-16) texts of Windows as the UTF-8 texts the engine takes.
#pragma once

#include <string>
#include <vector>

namespace runner {

// UTF-8 of a NUL-terminated UTF-16 text. Null, and text that is not valid UTF-16 (an unpaired
// surrogate), give the empty text.
std::string WideToUtf8(const wchar_t* text);

// The arguments of a command line split as the system splits it, the first (the program path) left
// out. An argument that does not convert stays in its place as an empty text.
std::vector<std::string> Utf8ArgumentsOfCommandLine(const wchar_t* command_line);

// The arguments of this process's own command line.
std::vector<std::string> CommandLineArgumentsUtf8();

}  // namespace runner
