// Helpers for tests that run real shells.
#pragma once

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>

namespace tmtest {

// The process is neither our child any more (reaped, so no zombie) nor alive.
inline bool goneAndReaped(pid_t pid) {
    errno = 0;
    const bool notOurChild = waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
    errno = 0;
    const bool notAlive = kill(pid, 0) == -1 && errno == ESRCH;
    return notOurChild && notAlive;
}

// A shell command that prints a marker the typed command itself does not contain: the echo of
// the typed line holds the expression, only the shell's answer holds its value.
inline constexpr const char* kSixTimesSeven = "echo $((6*7))\n";

}  // namespace tmtest
