/*
 * Builds its summary afresh from the delays logged so far on each call; with 98 delays and 2 lost,
 * events is 100.
 */
#include "bench/input/input_latency_log.h"

#include "bench/video/latency_log.h"

namespace bench {

InputLatencySummary InputLatencyLog::summary() const {
    const DelayRanks ranks = rankDelays(delays_);
    InputLatencySummary summary;
    summary.events = int(delays_.size()) + lost_;
    summary.lost = lost_;
    summary.p50Ms = ranks.p50Ms;
    summary.p95Ms = ranks.p95Ms;
    summary.maxMs = ranks.maxMs;
    return summary;
}

}  // namespace bench
