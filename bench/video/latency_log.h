// What the reader saw on the screen: each new value of the time pattern, the moment it was seen,
// and from the two the delay from the host's clock to the controller's screen.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace bench {

struct LatencySummary {
    int updates = 0;     // new values seen (the first value on screen is not one)
    int discarded = 0;   // new values whose delay could not be real (see LatencyLog)
    double seconds = 0;  // the time the log covers
    double updatesPerSecond = 0;
    double p50Ms = 0;
    double p95Ms = 0;
    double maxMs = 0;
};

// The nearest-rank percentile (0 < p ≤ 100) of values sorted in ascending order; 0 when empty.
double percentile(const std::vector<double>& sorted, double p);

// The median, 95th percentile and largest of a set of delays, as the summaries report them.
struct DelayRanks {
    double p50Ms = 0;
    double p95Ms = 0;
    double maxMs = 0;
};

// The ranks of delays in any order; all 0 when there are none.
DelayRanks rankDelays(std::vector<double> delays);

class LatencyLog {
public:
    // A delay outside this range is no clock reading shown on the screen (a value written by
    // something else, or a misread that passed the check): counted, not measured.
    static constexpr double kMinPlausibleMs = -5.0;
    static constexpr double kMaxPlausibleMs = 10000.0;

    // A value read from a picture of the screen taken at seenAtMs (wall clock, ms since the
    // epoch). Returns the delay when the value is new, nothing when it is the one already shown
    // or the very first one (on screen since an unknown moment).
    std::optional<double> add(double seenAtMs, uint64_t value);

    LatencySummary summary(double seconds) const;
    std::optional<uint64_t> lastValue() const { return last_; }

private:
    std::optional<uint64_t> last_;
    std::vector<double> latencies_;
    int discarded_ = 0;
};

}  // namespace bench
