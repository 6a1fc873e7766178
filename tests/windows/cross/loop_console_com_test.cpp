// The message loop's end, the rebinding of the standard streams, and COM's balance.
#include <windows.h>

#include <objbase.h>  // needs windows.h first

#include <functional>
#include <string>
#include <vector>

#include "check.h"
#include "runner/windows/com_apartment.h"
#include "runner/windows/console.h"
#include "runner/windows/message_loop.h"

namespace {

// A source of messages that answers from a script: each entry is what GetMessageW would return.
struct ScriptedMessages {
    std::vector<BOOL> results;
    size_t fetched = 0;
    HWND target = nullptr;

    // The returned function points back at this object, which must therefore outlive the loop that
    // calls it.
    runner::NextMessage source() {
        return [this](MSG& message) {
            // Past the end of the script the answer is 0, the quit result, so a loop that reads
            // too far still ends and shows up in the fetch count instead of hanging the test.
            const BOOL result = fetched < results.size() ? results[fetched] : 0;
            ++fetched;
            // The message is filled in for -1 and 0 as well, so a loop that dispatched after
            // either of them would raise g_dispatched and fail its row.
            message = MSG{};
            message.hwnd = target;
            message.message = WM_APP + 1;
            return result;
        };
    }
};

// Runs the work on a new thread and waits for it (each thread has its own COM state).
void onNewThread(const std::function<void()>& work) {
    // The thread gets only the address of the caller's function object, with the const cast away
    // to fit the void pointer; the work is not copied.
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
            (*static_cast<const std::function<void()>*>(parameter))();
            return 0;
        },
        const_cast<std::function<void()>*>(&work), 0, nullptr);
    // Waiting here keeps the work, and the locals it captures by reference, alive until the thread
    // is done. It also lets the caller read the results afterwards without a lock.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

int g_dispatched = 0;  // counted by the target window's procedure

// Counts just the message ScriptedMessages produces, so the messages Windows sends while creating
// and destroying the window do not disturb the number.
LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_APP + 1) {
        ++g_dispatched;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Dispatching a message calls the procedure of the window it names, so a real window is needed to
// count dispatches. HWND_MESSAGE makes it a message-only window, which is not shown on the screen.
HWND makeCountingWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = countingProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"LoopTestTarget";
    RegisterClassW(&window_class);
    return CreateWindowExW(0, L"LoopTestTarget", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A fetch gives a positive value for a message, 0 for quit and -1 for an error. For {1, -1, 1, 0}
// the first message is dispatched, the second fetch ends the loop with 1, and the last two entries
// stay unread, so the fetch count is 2.
CHECK_CASE("the message loop ends at the quit message and on a fetch error") {
    const HWND target = makeCountingWindow();
    struct Row {
        const char* what;
        std::vector<BOOL> script;
        int exit_code;
        int dispatched;
        size_t fetched;
    } const rows[] = {
        {"quit after two messages", {1, 1, 0}, 0, 2, 3},
        {"an error stops the loop at once", {1, -1, 1, 0}, 1, 1, 2},
        {"an error first", {-1, 1, 0}, 1, 0, 1},
    };
    for (const Row& row : rows) {
        // The counter is shared by the whole file and has to start from zero for each row.
        g_dispatched = 0;
        ScriptedMessages messages{row.script, 0, target};
        CHECK_EQ(runner::RunMessageLoop(messages.source()), row.exit_code,
                 std::string(row.what) + ": exit code");
        CHECK_EQ(g_dispatched, row.dispatched, std::string(row.what) + ": messages dispatched");
        CHECK_EQ(messages.fetched, row.fetched, std::string(row.what) + ": messages fetched");
    }
    DestroyWindow(target);
}

// Stream operations that act on a script and log what was done.
struct FakeStreams {
    // The C runtime gives -2 as the descriptor of a standard stream that is not connected to
    // anything, as in a windowed program started without handles.
    int output_descriptor = -2;
    int error_descriptor = -2;
    bool reopen_works = false;
    std::vector<std::string> log;

    runner::StreamOperations operations() {
        runner::StreamOperations ops;
        // The attempt is logged before its result is known, so failed reopenings appear in the log
        // too.
        ops.reopen = [this](const wchar_t* device, FILE* stream) {
            const std::string name = stream == stdout ? "stdout" : "stderr";
            log.push_back("reopen " + name +
                          (std::wstring(device) == L"CONOUT$" ? " CONOUT$" : " ?"));
            // A reopened stream gets its usual descriptor, 1 or 2, so code that asks again
            // afterwards sees it as open.
            if (reopen_works) {
                (stream == stdout ? output_descriptor : error_descriptor) =
                    stream == stdout ? 1 : 2;
            }
            return reopen_works;
        };
        ops.descriptor_of = [this](FILE* stream) {
            return stream == stdout ? output_descriptor : error_descriptor;
        };
        ops.is_open = [](int descriptor) { return descriptor >= 0; };
        // Only logged: the descriptors held here stay as they were.
        ops.duplicate = [this](int from, int to) {
            log.push_back("dup " + std::to_string(from) + " " + std::to_string(to));
        };
        return ops;
    }
};

// The logs are compared whole, so an extra step or a different order fails as well. In the last
// row error has descriptor -1, which is not open, and its reopening fails; output still has 1, so
// 1 is duplicated onto 2. With neither stream valid there is nothing to duplicate from.
CHECK_CASE("standard streams are rebound to the console only where they lead nowhere") {
    using Log = std::vector<std::string>;
    struct Row {
        const char* what;
        int output;
        int error;
        bool reopen_works;
        Log expected;
    } const rows[] = {
        {"no streams, console opens: both reopened",
         -2,
         -2,
         true,
         {"reopen stdout CONOUT$", "reopen stderr CONOUT$"}},
        {"redirected to a file: left alone", 1, 2, true, {}},
        {"only standard error redirected", -2, 2, true, {"reopen stdout CONOUT$"}},
        {"reopening fails with no valid output: nothing duplicated",
         -2,
         -2,
         false,
         {"reopen stdout CONOUT$", "reopen stderr CONOUT$"}},
        {"reopening error fails, output valid: output duplicated onto 2",
         1,
         -1,
         false,
         {"reopen stderr CONOUT$", "dup 1 2"}},
    };
    for (const Row& row : rows) {
        FakeStreams streams{row.output, row.error, row.reopen_works, {}};
        runner::RebindStandardStreams(streams.operations());
        CHECK_TRUE(streams.log == row.expected, row.what);
    }
}

// The rows pass in the result of an attach attempt, so no console is touched. Access denied means
// the process already has a console, which counts like a successful attach. The debugger decides
// only when there is no console to use.
CHECK_CASE("the console to bind: the parent's, a debugger's own, or none") {
    using runner::ConsoleChoice;
    struct Row {
        const char* what;
        bool attached;
        unsigned long error;
        bool debugger;
        ConsoleChoice choice;
    } const rows[] = {
        {"attached to the parent's console", true, ERROR_SUCCESS, false, ConsoleChoice::Parent},
        {"attached, under a debugger too", true, ERROR_SUCCESS, true, ConsoleChoice::Parent},
        {"a console already there (access denied)", false, ERROR_ACCESS_DENIED, false,
         ConsoleChoice::Parent},
        {"no parent console, a debugger", false, ERROR_INVALID_HANDLE, true, ConsoleChoice::Own},
        {"no parent console, no debugger", false, ERROR_INVALID_HANDLE, false, ConsoleChoice::None},
        {"no parent process, no debugger", false, ERROR_INVALID_PARAMETER, false,
         ConsoleChoice::None},
    };
    for (const Row& row : rows) {
        CHECK_TRUE(runner::ChooseConsole(row.attached, row.error, row.debugger) == row.choice,
                   row.what);
    }
}

// S_FALSE is a success code and still adds to the thread's COM count, so it needs its own
// CoUninitialize. A failed call adds nothing, and undoing it would take away somebody else's
// initialisation.
CHECK_CASE("COM is balanced: uninitialised only when this scope initialised it") {
    struct Row {
        const char* what;
        HRESULT result;
        bool uninitialise;
    } const rows[] = {
        {"S_OK", S_OK, true},
        {"S_FALSE (already initialised the same way)", S_FALSE, true},
        {"RPC_E_CHANGED_MODE", RPC_E_CHANGED_MODE, false},
        {"E_OUTOFMEMORY", E_OUTOFMEMORY, false},
    };
    for (const Row& row : rows) {
        CHECK_EQ(runner::ComNeedsUninitialize(row.result), row.uninitialise, row.what);
    }

    // A thread whose COM was set up as a multi-threaded apartment by someone else: the runner's
    // single-threaded request fails, and leaving its scope must not undo the other's set-up.
    HRESULT inner = S_OK;
    // This and the other results start with values the checks below reject, so a thread body that
    // never ran cannot pass.
    HRESULT after = E_FAIL;
    APTTYPE type = APTTYPE_STA;
    APTTYPEQUALIFIER qualifier{};
    onNewThread([&] {
        // A thread keeps its apartment kind while COM is initialised on it, so taking the
        // multi-threaded one first makes the request inside the scope fail with
        // RPC_E_CHANGED_MODE.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
            runner::ComApartment apartment;
            inner = apartment.result();
        }
        // Asked after the scope has ended but before this thread's own CoUninitialize; only here
        // would one uninitialise too many be seen.
        after = CoGetApartmentType(&type, &qualifier);
        CoUninitialize();
    });
    CHECK_EQ(inner, RPC_E_CHANGED_MODE, "the single-threaded request was refused");
    CHECK_EQ(after, S_OK, "COM is still initialised after the scope");
    CHECK_EQ(static_cast<int>(type), static_cast<int>(APTTYPE_MTA), "still the other's apartment");

    HRESULT own = E_FAIL;
    HRESULT own_after = S_OK;
    // The first thread has already uninitialised COM and ended. That matters, because a
    // multi-threaded apartment still alive in the process would make CoGetApartmentType succeed
    // even on a thread that holds none.
    onNewThread([&] {
        {
            runner::ComApartment apartment;
            own = apartment.result();
        }
        own_after = CoGetApartmentType(&type, &qualifier);
    });
    CHECK_EQ(own, S_OK, "a fresh thread gets its apartment");
    CHECK_EQ(own_after, CO_E_NOTINITIALIZED, "and it is released with the scope");
}

}  // namespace
