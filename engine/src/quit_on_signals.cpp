#include "quit_on_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

namespace telmora {

namespace {

// The write end of the pipe, for the handler: a signal handler can reach nothing else. The pipe
// lives as long as the process.
int g_signalPipeWrite = -1;

// Runs in signal context: only async-signal-safe calls. The byte is the signal number; a full
// pipe already holds a request to quit, so a failed write loses nothing.
void onSignal(int signal) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_signalPipeWrite, &byte, 1);
    errno = savedErrno;
}

}  // namespace

bool quitEventLoopOnSignals(const std::vector<int>& signalNumbers) {
    auto* application = QCoreApplication::instance();
    if (!application) {
        return false;
    }
    if (g_signalPipeWrite < 0) {
        // A self-pipe rather than signalfd: signalfd needs the signals blocked, and a blocked mask
        // is inherited by every program the app starts (a shell, a system command), which would
        // then ignore SIGTERM and SIGINT. Close-on-exec keeps the pipe out of those programs.
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            return false;
        }
        g_signalPipeWrite = ends[1];
        auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, application);
        QObject::connect(notifier, &QSocketNotifier::activated, application, [readEnd = ends[0]] {
            char bytes[16];
            while (read(readEnd, bytes, sizeof bytes) > 0) {
            }
            // exit(), not quit(): quit() first offers every window a close event, and a window
            // may refuse one (the home page asks "really leave?") — a signal does not ask.
            QCoreApplication::exit(0);
        });
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : signalNumbers) {
        sigaction(signal, &action, nullptr);
    }
    return true;
}

}  // namespace telmora
