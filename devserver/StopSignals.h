// SIGTERM and SIGINT end the server's event loop with exit code 0, so that whoever stops it (a
// test, Ctrl+C in a terminal) sees a clean end rather than a death by signal.
#pragma once

namespace devserver {

class StopSignals {
public:
    // Blocks the signals in this thread and in every thread it starts later: construct first
    // in main, before anything starts a thread. They are read through a descriptor instead
    // (signalfd), which needs no handler; the server starts no programs that could inherit the
    // blocked signals.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Once the application exists: a signal ends its event loop with exit code 0.
    void quitEventLoopOnThem();

private:
    int descriptor_ = -1;
};

}  // namespace devserver
