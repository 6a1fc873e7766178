/*
 * Reduces readings of the screen to delays and their summary: repeated values are dropped, new
 * ones are range-checked, and the ranks are worked out only when a summary is asked for.
 */
#include "bench/video/latency_log.h"

#include <algorithm>
#include <cmath>

namespace bench {

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    // For ten values, p = 95 gives 9.5, rounded up to rank 10, index 9. The clamp keeps the index
    // valid should rounding give rank 0 or one past the end.
    const size_t rank = size_t(std::ceil(p / 100.0 * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

DelayRanks rankDelays(std::vector<double> delays) {
    std::sort(delays.begin(), delays.end());
    return {percentile(delays, 50), percentile(delays, 95), delays.empty() ? 0 : delays.back()};
}

std::optional<double> LatencyLog::add(double seenAtMs, uint64_t value) {
    if (last_ == value) {
        return std::nullopt;
    }
    const bool first = !last_.has_value();
    // Remembered before the range check, so an implausible value that stays on screen is discarded
    // once, not at each grab.
    last_ = value;
    if (first) {
        return std::nullopt;
    }
    const double latency = seenAtMs - double(value);
    if (latency < kMinPlausibleMs || latency > kMaxPlausibleMs) {
        ++discarded_;
        return std::nullopt;
    }
    latencies_.push_back(latency);
    return latency;
}

LatencySummary LatencyLog::summary(double seconds) const {
    const DelayRanks ranks = rankDelays(latencies_);
    LatencySummary result;
    result.updates = int(latencies_.size()) + discarded_;
    result.discarded = discarded_;
    result.seconds = seconds;
    result.updatesPerSecond = seconds > 0 ? result.updates / seconds : 0;
    result.p50Ms = ranks.p50Ms;
    result.p95Ms = ranks.p95Ms;
    result.maxMs = ranks.maxMs;
    return result;
}

}  // namespace bench
