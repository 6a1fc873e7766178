// Arguments as UTF-8 and the engine project the runner builds.
#include <windows.h>

#include <string>
#include <vector>

#include "check.h"
#include "runner/windows/engine_project.h"
#include "runner/windows/wide_text.h"

namespace {

using Texts = std::vector<std::string>;

// The list as one text, each entry quoted, so that a mismatch shows both lists.
std::string joined(const Texts& texts) {
    // An empty list gives "[]" and a list with one empty text gives "[\"\" ]", so a lost argument
    // and an empty one look different. Quotes inside an entry are not escaped.
    std::string out = "[";
    for (const std::string& text : texts) {
        out += "\"" + text + "\" ";
    }
    return out + "]";
}

CHECK_CASE("WideToUtf8 converts valid UTF-16 and empties what is not") {
    const wchar_t lone_high[] = {L'a', 0xD800, L'b', 0};
    const wchar_t lone_low[] = {0xDC00, 0};
    // The two units combine to U+1F600, which takes four bytes in UTF-8.
    const wchar_t emoji[] = {0xD83D, 0xDE00, 0};
    struct Row {
        const char* what;
        const wchar_t* wide;
        std::string utf8;
    } const rows[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"--flag", "--flag"},
        {"blank kept inside", L"two words", "two words"},
        {"Chinese", L"\u8bbe\u5907", "\xE8\xAE\xBE\xE5\xA4\x87"},
        {"surrogate pair", emoji, "\xF0\x9F\x98\x80"},
        {"unpaired high surrogate", lone_high, ""},
        {"unpaired low surrogate", lone_low, ""},
    };
    for (const Row& row : rows) {
        // One bad unit empties the whole text: 'a', 0xD800, 'b' gives "" and not "ab".
        CHECK_EQ(runner::WideToUtf8(row.wide), row.utf8, row.what);
    }
}

CHECK_CASE(
    "command-line arguments: program path left out, order, blanks and bad ones kept in place") {
    // The bad argument stands between two good ones, so the row shows that it keeps its place: "b"
    // must still be the third entry.
    const std::wstring bad = std::wstring(L"prog.exe a ") + wchar_t(0xD800) + L" b";
    struct Row {
        const char* what;
        std::wstring line;
        Texts arguments;
    } const rows[] = {
        {"program only", L"\"C:\\Program Files\\telmora\\telmora_remote.exe\"", {}},
        {"two arguments, one with a blank",
         L"\"C:\\Program Files\\telmora\\telmora_remote.exe\" --flag \"two words\"",
         {"--flag", "two words"}},
        {"non-ASCII argument", L"prog.exe \u8bbe\u5907", {"\xE8\xAE\xBE\xE5\xA4\x87"}},
        {"unpaired surrogate becomes an empty text", bad, {"a", "", "b"}},
        {"quotes and backslashes as the system splits them",
         L"prog.exe \"a\\\"b\" c\\\\d",
         {"a\"b", "c\\\\d"}},
    };
    for (const Row& row : rows) {
        // In the last row the backslash before a quote is used up and gives a"b, while the two in
        // c\\d both stay because no quote follows them.
        CHECK_EQ(joined(runner::Utf8ArgumentsOfCommandLine(row.line.c_str())),
                 joined(row.arguments), row.what);
    }
}

CHECK_CASE("the engine project names the data folder's three files, relative") {
    // The folder is passed as a relative name, and the expected paths show that it is only put in
    // front, not made absolute.
    const runner::EngineProject project = runner::MakeEngineProject(L"data");
    CHECK_TRUE(project.assets_path == L"data\\assets", "assets path is data\\assets");
    CHECK_TRUE(project.icu_data_path == L"data\\icudtl.dat", "ICU data path");
    CHECK_TRUE(project.app_module_path == L"data\\app.so", "app module path");
    CHECK_EQ(project.entrypoint, std::string(), "entry point empty (the default one runs)");
    CHECK_EQ(project.entrypoint_arguments.size(), size_t{0}, "no arguments yet");
}

}  // namespace
