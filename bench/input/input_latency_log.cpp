#include "bench/input/input_latency_log.h"

#include <algorithm>

#include "bench/video/latency_log.h"

namespace bench {

InputLatencySummary InputLatencyLog::summary() const {
    std::vector<double> sorted = delays_;
    std::sort(sorted.begin(), sorted.end());
    InputLatencySummary summary;
    summary.events = int(sorted.size()) + lost_;
    summary.lost = lost_;
    summary.p50Ms = percentile(sorted, 50);
    summary.p95Ms = percentile(sorted, 95);
    summary.maxMs = sorted.empty() ? 0 : sorted.back();
    return summary;
}

}  // namespace bench
