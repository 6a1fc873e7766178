// The two measures of the remote shell, run on a ShellPair whose shell is up: keys typed on the
// controller until their echo is in its terminal, and a burst of output until all of it is.
#pragma once

#include <QString>
#include <cstdint>

#include "bench/video/latency_log.h"

namespace shellbench {

class FrameClock;
class ShellPair;

// Waits until the terminal has not changed for quietMs; false when it still changed after
// timeoutMs.
bool waitUntilQuiet(ShellPair& pair, int quietMs, int timeoutMs);

struct EchoOptions {
    int keys = 200;
    int gapMs = 20;        // between a key's echo and the next key
    int lineLength = 40;   // keys typed on one line before it is cleared (Ctrl+U)
    int timeoutMs = 1000;  // a key whose echo takes longer counts as lost
};

struct EchoResult {
    int keys = 0;  // keys whose echo arrived
    int lost = 0;
    bench::DelayRanks delays;
    QString error;  // why the run stopped early, or empty
};

EchoResult measureEcho(ShellPair& pair, const EchoOptions& options);

struct BurstOptions {
    int64_t inputBytes = 20LL << 20;  // random bytes that base64 turns into text
    int timeoutSeconds = 300;
};

struct BurstResult {
    int64_t bytes = 0;          // output written into the controller's terminal
    int64_t expectedBytes = 0;  // what the command prints
    double seconds = 0;         // from Enter to the last line in the terminal
    double megabytesPerSecond = 0;
    double longestFrameGapMs = 0;
    int frames = 0;         // frames the window drew meanwhile
    double cpuPercent = 0;  // the whole process (both sides), 100 = one core
    QString error;
};

BurstResult measureBurst(ShellPair& pair, const FrameClock& frames, const BurstOptions& options);

}  // namespace shellbench
