// The delays of injected pointer events, from the move on the controller's display to the
// pointer at that point on the host's display, and the events that never arrived.
#pragma once

#include <vector>

namespace bench {

struct InputLatencySummary {
    int events = 0;  // events sent: measured and lost
    int lost = 0;    // events that did not arrive before their timeout
    double p50Ms = 0;
    double p95Ms = 0;
    double maxMs = 0;
};

class InputLatencyLog {
public:
    void addDelay(double milliseconds) { delays_.push_back(milliseconds); }
    void addLost() { ++lost_; }

    // The percentiles cover the events that arrived; a lost event has no delay to rank and is
    // only counted.
    InputLatencySummary summary() const;

private:
    std::vector<double> delays_;
    int lost_ = 0;
};

}  // namespace bench
