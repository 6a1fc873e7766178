/*
 * Converts Windows' UTF-16 texts to UTF-8 and builds the argument list from a command line,
 * passing each argument through WideToUtf8.
 */
#include "runner/windows/wide_text.h"

#include <windows.h>

#include <shellapi.h>  // needs windows.h first

namespace runner {

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    // The first call just measures. Length -1 means "up to the terminator" and counts it too:
    // L"abc" needs 4 bytes, and the text is cut back to 3 at the end.
    const int needed =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string converted(static_cast<size_t>(needed), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1,
                                            converted.data(), needed, nullptr, nullptr);
    if (written <= 0) {
        return {};
    }
    converted.resize(static_cast<size_t>(written) - 1);  // the terminator was converted too
    return converted;
}

std::vector<std::string> Utf8ArgumentsOfCommandLine(const wchar_t* command_line) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** split = CommandLineToArgvW(command_line, &count);
    if (split == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(WideToUtf8(split[i]));
    }
    // The pointer array and its texts are one block, so a single LocalFree, after the last
    // conversion, releases them all.
    LocalFree(split);
    return arguments;
}

std::vector<std::string> CommandLineArgumentsUtf8() {
    return Utf8ArgumentsOfCommandLine(GetCommandLineW());
}

}  // namespace runner
