// One run of the bare pipeline (bare_pipeline.h) on displays of its own, read as the app is:
// the time pattern on the sending display, the receiving display grabbed and read.
#pragma once

#include <QString>
#include <optional>

#include "bench/video/latency_log.h"
#include "bench/video/process_stats.h"

namespace bench {

struct BareRun {
    LatencySummary latency;
    ProcessUsage sender;
    ProcessUsage receiver;
};

struct BareRunSetup {
    int width = 0;  // the sending display, and the capture's size
    int height = 0;
    int fps = 0;
    double seconds = 0;
    QString patternClockPath;
    QString clockGeometry;  // where the pattern clock's window goes on the sending display
};

// Runs the two gst-launch-1.0 processes for the time asked; nothing, with the reason in *error,
// when something did not start or no pattern came through.
std::optional<BareRun> runBarePipeline(const BareRunSetup& setup, QString* error);

}  // namespace bench
