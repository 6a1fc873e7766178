/*
 * Picks a console for the program and points the standard output streams at it.
 * AttachConsoleForOutput tries the parent's console, and ChooseConsole turns the outcome into a
 * choice. Once a console is there, RebindStandardStreams runs first and the engine's resync
 * second.
 */
#include "runner/windows/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <iostream>

#include "telmora/engine.h"

namespace runner {

StreamOperations CrtStreamOperations() {
    StreamOperations operations;
    operations.reopen = [](const wchar_t* device, FILE* stream) {
        FILE* reopened = nullptr;
        return _wfreopen_s(&reopened, device, L"w", stream) == 0 && reopened != nullptr;
    };
    operations.descriptor_of = [](FILE* stream) { return _fileno(stream); };
    operations.is_open = [](int descriptor) {
        if (descriptor < 0) {
            return false;
        }
        const intptr_t handle = _get_osfhandle(descriptor);
        // The run-time library answers -1 for a bad descriptor and -2 for a standard stream with
        // no system handle behind it.
        return handle != -1 && handle != -2;
    };
    operations.duplicate = [](int from, int to) { _dup2(from, to); };
    return operations;
}

void RebindStandardStreams(const StreamOperations& operations) {
    constexpr int kOutputDescriptor = 1;
    constexpr int kErrorDescriptor = 2;
    const auto rebind = [&](FILE* stream, int target) {
        if (operations.is_open(operations.descriptor_of(stream))) {
            return;
        }
        if (operations.reopen(L"CONOUT$", stream)) {
            return;
        }
        const int output = operations.descriptor_of(stdout);
        if (operations.is_open(output)) {
            operations.duplicate(output, target);
        }
    };
    // Standard output goes first because the fallback for standard error copies standard output's
    // descriptor.
    rebind(stdout, kOutputDescriptor);
    rebind(stderr, kErrorDescriptor);
    std::ios::sync_with_stdio(true);
}

void AttachDebugConsole() {
    // This fails when the process already has a console; the streams then stay as they are.
    if (!AllocConsole()) {
        return;
    }
    RebindStandardStreams(CrtStreamOperations());
    TmEngineResyncOutputStreams();
}

ConsoleChoice ChooseConsole(bool attached, unsigned long error, bool debugger_present) {
    // For example, not attached with ERROR_ACCESS_DENIED gives Parent even under a debugger;
    // another error gives Own there and None otherwise.
    if (attached || error == ERROR_ACCESS_DENIED) {
        return ConsoleChoice::Parent;
    }
    return debugger_present ? ConsoleChoice::Own : ConsoleChoice::None;
}

void AttachConsoleForOutput() {
    const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    // The error is read straight after the failed call, before another system call can overwrite
    // it.
    const DWORD error = attached ? ERROR_SUCCESS : GetLastError();
    switch (ChooseConsole(attached, error, IsDebuggerPresent() != 0)) {
        case ConsoleChoice::Parent:
            RebindStandardStreams(CrtStreamOperations());
            TmEngineResyncOutputStreams();
            break;
        case ConsoleChoice::Own:
            AttachDebugConsole();
            break;
        case ConsoleChoice::None:
            break;
    }
}

}  // namespace runner
