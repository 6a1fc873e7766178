// The program's console: a GUI program has none of its own, so it borrows its parent's (started
// from a console) or, under a debugger, opens one.
#pragma once

#include <cstdio>
#include <functional>

namespace runner {

// The C run-time operations that rebinding the standard streams uses; tests replace them.
struct StreamOperations {
    // Reopens the stream on the device; false when that failed.
    std::function<bool(const wchar_t* device, FILE* stream)> reopen;
    // The stream's descriptor; negative when it has none (a GUI program's streams at start).
    std::function<int(FILE* stream)> descriptor_of;
    // True when the descriptor leads to an open system handle.
    std::function<bool(int descriptor)> is_open;
    std::function<void(int from, int to)> duplicate;
};

// The run-time library's own operations.
StreamOperations CrtStreamOperations();

// Makes standard output and error reach the console just attached or opened. A stream that
// already leads somewhere (redirected to a file or a pipe) is left alone. One that leads nowhere is
// reopened on "CONOUT$"; when that fails, standard output's descriptor is duplicated onto it, but
// only when that descriptor is itself open: duplicating an invalid descriptor would trip the
// run-time library's invalid-parameter handler and end the program.
void RebindStandardStreams(const StreamOperations& operations);

enum class ConsoleChoice {
    None,    // no console: output goes nowhere
    Parent,  // the parent's console (newly attached, or the one the process already has)
    Own,     // a console of its own, for a debugger
};

// Which console to bind the streams to, after AttachConsole(ATTACH_PARENT_PROCESS) answered
// `attached` (and `error` when it did not). "Access denied" means the process has a console
// already (some launchers hand one to GUI programs too): its streams still need binding to it.
ConsoleChoice ChooseConsole(bool attached, unsigned long error, bool debugger_present);

// Attaches to the parent process's console; when there is none and a debugger is attached, opens
// a console of its own. Either way the standard streams are rebound so printed output shows, and
// the engine is told to rebind its own.
void AttachConsoleForOutput();

// Opens a console for the program (started under a debugger without one) and rebinds the streams.
void AttachDebugConsole();

}  // namespace runner
