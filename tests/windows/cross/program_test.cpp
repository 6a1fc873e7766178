// telmora_remote.exe run as a program against the recording engine: arguments, exit codes, what is
// shown when, and where its output goes.
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "program_support.h"

namespace programs {

std::wstring besideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the separator: "C:\t\test.exe" becomes "C:\t\". With no separator, npos + 1 wraps to 0
    // and the folder is empty, leaving a name relative to the current directory.
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + name;
}

std::string readWholeFile(const std::wstring& path) {
    // Sharing for writing lets the file be opened while another process still has it open for
    // output.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, hence the second condition. A read
    // error also ends the loop, and the bytes read so far are returned.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

}  // namespace programs

namespace {

// What the recording engine is told through the environment. An empty text or a negative number
// leaves the matching variable unset.
struct Settings {
    std::string failure;  // TM_TEST_ENGINE_FAILURE
    std::string dpi;      // TM_TEST_ENGINE_DPI
    int frame_after_ms = -1;
    std::string say;  // TM_TEST_ENGINE_SAY
};

struct Outcome {
    // Stays at this value when the process could not be started, so it matches neither the 0 nor
    // the 1 the cases expect.
    DWORD exit_code = 0xFFFFFFFF;
    bool ever_visible = false;
    // Where the window was when it was first seen visible; all zero if it never was.
    RECT shown_rect{};
    std::vector<std::string> records;
    std::string error_output;
};

std::wstring temporaryFile(const wchar_t* prefix) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    wchar_t file[MAX_PATH] = {};
    // With 0 as the number, Windows picks a unique name and also creates an empty file under it,
    // so the caller has a file to delete.
    GetTempFileNameW(folder, prefix, 0, file);
    return file;
}

// The bytes are split at "\n" with no other translation, so lines have to end in a bare "\n" to
// match the expected texts exactly. A missing file gives an empty list.
std::vector<std::string> readLines(const std::wstring& path) {
    std::istringstream text(programs::readWholeFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines) {
        if (line == wanted) {
            return true;
        }
    }
    return false;
}

// Gives the first match, or -1. Before using the result as the earlier side of an order check,
// test it for >= 0, since -1 is less than any real position.
int indexOf(const std::vector<std::string>& lines, const std::string& wanted) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

HWND mainWindowOf(DWORD process) {
    struct Search {
        DWORD process;
        HWND found;
    } search{process, nullptr};
    // Visits top-level windows whether visible or not, which lets run tell a hidden window from a
    // shown one. Owner and class must both match, because the process may have other windows and
    // other programs may use the same class name.
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owner == s->process && std::wstring(name) == L"MAIN_RUNNER_WINDOW") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Starts the program with the arguments after its path, watches its window, closes it once it is
// shown (when `close_when_shown`) and collects what happened.
Outcome run(const std::wstring& arguments, const Settings& settings, bool close_when_shown) {
    const std::wstring log = temporaryFile(L"log");
    // temporaryFile has created the file; removing it makes the program start without a log. If it
    // writes none, the records come back empty.
    DeleteFileW(log.c_str());
    // The program inherits this process's environment. Each run sets or removes all five
    // variables, so nothing carries over from the case before.
    SetEnvironmentVariableW(L"TM_TEST_ENGINE_LOG", log.c_str());
    SetEnvironmentVariableA("TM_TEST_ENGINE_FAILURE",
                            settings.failure.empty() ? nullptr : settings.failure.c_str());
    SetEnvironmentVariableA("TM_TEST_ENGINE_DPI",
                            settings.dpi.empty() ? nullptr : settings.dpi.c_str());
    // The text made by std::to_string lives until the end of this full statement, which covers the
    // call that reads it.
    SetEnvironmentVariableA(
        "TM_TEST_ENGINE_FRAME_AFTER_MS",
        settings.frame_after_ms < 0 ? nullptr : std::to_string(settings.frame_after_ms).c_str());
    SetEnvironmentVariableA("TM_TEST_ENGINE_SAY",
                            settings.say.empty() ? nullptr : settings.say.c_str());

    // Standard error goes to a file the program inherits, so the engine's complaint can be read.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    const std::wstring error_path = temporaryFile(L"err");
    const HANDLE error_file = CreateFileW(error_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                          &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // With this flag the three handles are passed on as they are: standard input and output lead
    // nowhere, and only standard error reaches the file.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = nullptr;
    startup.hStdError = error_file;
    const std::wstring exe = programs::besideThisProgram(L"telmora_remote.exe");
    // The arguments follow the closing quote directly, so a non-empty text must begin with a
    // space. CreateProcessW may write into the command line, so it needs this modifiable string.
    std::wstring command_line = L"\"" + exe + L"\"" + arguments;
    PROCESS_INFORMATION process{};
    Outcome outcome;
    if (!CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
        CloseHandle(error_file);
        return outcome;
    }
    // The program has its own inherited copy of the handle, so this one is no longer needed.
    CloseHandle(error_file);

    const DWORD start = GetTickCount();
    bool closed = false;
    // The wait is also the polling interval: each 20 ms without an exit gives one look at the
    // window, and the end of the process ends the loop.
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
        const HWND window = mainWindowOf(process.dwProcessId);
        if (window != nullptr) {
            const bool visible = IsWindowVisible(window) != 0;
            if (visible && !outcome.ever_visible) {
                outcome.ever_visible = true;
                GetWindowRect(window, &outcome.shown_rect);
            }
            // The close request goes out once, on the first look that finds the window visible. It
            // is posted, not sent, so this loop does not block on the other process.
            if (visible && close_when_shown && !closed) {
                PostMessageW(window, WM_CLOSE, 0, 0);
                closed = true;
            }
        }
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
        // is 512 ms. A program still running after 20 seconds ends with 99, which no case expects;
        // the loop then leaves through its own wait.
        if (GetTickCount() - start > 20000) {
            TerminateProcess(process.hProcess, 99);
        }
    }
    GetExitCodeProcess(process.hProcess, &outcome.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Both files are read only after the process has ended, when everything it wrote is there.
    outcome.records = readLines(log);
    outcome.error_output = programs::readWholeFile(error_path);
    DeleteFileW(log.c_str());
    DeleteFileW(error_path.c_str());
    return outcome;
}

// RECT has neither == nor a stream operator, so comparing this text gives both the check and a
// readable message. {10, 10, 1290, 730} becomes "(10,10) 1280x720".
std::string show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ") " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// The placement scales with the dpi. 144 is 1.5 times 96, so origin 10 becomes 15 and 1280x720
// becomes 1920x1080. The rows hold edges, not sizes: 15 + 1920 = 1935 and 15 + 1080 = 1095.
CHECK_CASE("started with no arguments: hidden until the first frame, closing ends with 0") {
    struct Row {
        const char* dpi;
        RECT expected;
    } const rows[] = {
        {"96", {10, 10, 1290, 730}},
        {"144", {15, 15, 1935, 1095}},
    };
    for (const Row& row : rows) {
        const std::string at = std::string(" at ") + row.dpi + " dpi";
        const Outcome outcome = run(L"", {"", row.dpi, 300, ""}, true);
        CHECK_EQ(outcome.exit_code, DWORD{0}, "exit code after closing" + at);
        CHECK_TRUE(outcome.ever_visible, "the window was shown" + at);
        CHECK_EQ(show(outcome.shown_rect), show(row.expected), "window placement" + at);
        const auto& r = outcome.records;
        CHECK_TRUE(contains(r, "project-arguments 0"),
                   "the engine got an empty argument list" + at);
        CHECK_TRUE(contains(r, "project-entrypoint []"), "default entry point" + at);
        // Visibility is taken from the engine's own records made around the first frame; looking
        // every 20 ms from outside could not settle the order this closely.
        CHECK_TRUE(contains(r, "first-frame host-visible=0") &&
                       contains(r, "after-first-frame host-visible=1"),
                   "hidden up to the first frame, shown by it" + at);
        const int last_registration =
            indexOf(r, "register window-manager with WindowManagerPlugin");
        // Both positions are tested for presence first. A missing first-frame record gives -1,
        // which makes the last comparison false, so it cannot pass unnoticed.
        CHECK_TRUE(indexOf(r, "register rsa with RsaPlugin") >= 0 && last_registration >= 0 &&
                       last_registration < indexOf(r, "first-frame host-visible=0"),
                   "plug-ins registered before the window was shown" + at);
        CHECK_TRUE(indexOf(r, "view-controller-destroy") >= 0 &&
                       indexOf(r, "view-controller-destroy") < indexOf(r, "shutdown"),
                   "the view controller released, then the engine shut down" + at);
    }
}

CHECK_CASE("arguments reach the engine as UTF-8 in order; an unconvertible one as an empty text") {
    std::wstring arguments = L" --flag \"two words\" \u8bbe\u5907 x";
    arguments += wchar_t(0xD800);
    arguments += L" last";
    // No view: the program ends by itself with 1 once the arguments have been handed over.
    const Outcome outcome = run(arguments, {"no-view", "", -1, ""}, false);
    const auto& r = outcome.records;
    const std::vector<std::string> expected = {
        "project-arguments 5",     "argument[0] [--flag]",
        "argument[1] [two words]", "argument[2] [\xE8\xAE\xBE\xE5\xA4\x87]",
        "argument[3] []",          "argument[4] [last]",
    };
    const int first = indexOf(r, expected[0]);
    // The sign is tested before the sum, which is unsigned. The size test keeps the loop below
    // inside the records, and the loop then asks for the six lines next to each other.
    bool in_order = first >= 0 && first + expected.size() <= r.size();
    for (size_t i = 0; in_order && i < expected.size(); ++i) {
        in_order = r[first + i] == expected[i];
    }
    CHECK_TRUE(in_order, "five arguments, the blank kept, the program path left out");
    CHECK_EQ(outcome.exit_code, DWORD{1}, "no view: exit code 1");
    CHECK_TRUE(!outcome.ever_visible, "no view: no window was ever shown");
}

// Only the missing controller brings the message on standard error; the other two failures are
// expected to end the program without it.
CHECK_CASE("when the engine cannot be started the program ends with 1 and shows nothing") {
    struct Row {
        const char* failure;
        bool complains;
    } const rows[] = {
        {"no-controller", true},
        {"no-engine", false},
        {"no-view", false},
    };
    for (const Row& row : rows) {
        const Outcome outcome = run(L"", {row.failure, "", -1, ""}, false);
        CHECK_EQ(outcome.exit_code, DWORD{1}, std::string(row.failure) + ": exit code");
        CHECK_TRUE(!outcome.ever_visible, std::string(row.failure) + ": no window shown");
        CHECK_EQ(
            outcome.error_output.find("Failed to create view controller.") != std::string::npos,
            row.complains, std::string(row.failure) + ": the engine's complaint on standard error");
        bool registered = false;
        // Compares the start of the line, so a registration of any plug-in counts, whatever its
        // name.
        for (const std::string& line : outcome.records) {
            registered = registered || line.starts_with("register ");
        }
        CHECK_TRUE(!registered, std::string(row.failure) + ": no plug-in registered");
    }
}

// The text of this process's console screen buffer.
std::wstring consoleText() {
    // Opening CONOUT$ by name reaches the console this process has now, even if its standard
    // handles point elsewhere or belong to an earlier console.
    const HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    // The buffer is read as one run of cells, row after row and without line breaks: 80 by 300
    // gives 24000. Text that wraps at the right edge stays in one piece, so a plain search finds
    // it.
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, text.data(), cells, COORD{0, 0}, &read);
    text.resize(read);
    CloseHandle(output);
    return text;
}

CHECK_CASE("started from a console, the program's output shows in that console") {
    // A console of this test's own, which the program finds as its parent's.
    FreeConsole();
    // A process can have only one console, so the old one had to be given up first or this call
    // would fail.
    CHECK_TRUE(AllocConsole() != 0, "a console for the test");
    SetEnvironmentVariableW(L"TM_TEST_ENGINE_LOG", nullptr);
    SetEnvironmentVariableA("TM_TEST_ENGINE_FAILURE", "no-controller");
    SetEnvironmentVariableA("TM_TEST_ENGINE_SAY", "said by the engine");
    const std::wstring exe = programs::besideThisProgram(L"telmora_remote.exe");
    std::wstring command_line = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    // No standard handles are given and none are inherited, so the program has to find the console
    // through its parent.
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                                        0, nullptr, nullptr, &startup, &process);
    CHECK_TRUE(started != 0, "started");
    if (started) {
        // The console is read only after this wait, so that the program's output is already in the
        // buffer.
        WaitForSingleObject(process.hProcess, 20000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    const std::wstring text = consoleText();
    CHECK_TRUE(text.find(L"said by the engine (standard output)") != std::wstring::npos,
               "standard output reached the console");
    CHECK_TRUE(text.find(L"said by the engine (standard error)") != std::wstring::npos,
               "standard error reached the console");
    CHECK_TRUE(text.find(L"Failed to create view controller.") != std::wstring::npos,
               "the engine's complaint reached the console");
    // The environment belongs to the whole test process, and programs started later would inherit
    // these values.
    SetEnvironmentVariableA("TM_TEST_ENGINE_FAILURE", nullptr);
    SetEnvironmentVariableA("TM_TEST_ENGINE_SAY", nullptr);
}

}  // namespace
