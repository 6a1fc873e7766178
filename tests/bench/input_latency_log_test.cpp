// The delays of remote pointer events and the events lost on the way.
#include "bench/input/input_latency_log.h"

#include <gtest/gtest.h>

namespace {

using bench::InputLatencyLog;

TEST(InputLatencyLog, RanksTheArrivedEventsInAnyOrderAndOnlyCountsTheLostOnes) {
    InputLatencyLog log;
    // 1..20 ms arriving out of order, with three events lost among them.
    const double delays[] = {7, 20, 3, 12, 1, 18, 9, 15, 5, 11, 2, 19, 14, 4, 17, 8, 13, 6, 16, 10};
    for (int i = 0; i < 20; ++i) {
        log.addDelay(delays[i]);
        if (i % 7 == 3) {
            log.addLost();
        }
    }
    const bench::InputLatencySummary summary = log.summary();
    EXPECT_EQ(summary.events, 23);
    EXPECT_EQ(summary.lost, 3);
    // A lost event ranked as a delay would move the median up to 11 or down to 9.
    EXPECT_EQ(summary.p50Ms, 10.0);
    EXPECT_EQ(summary.p95Ms, 19.0);
    EXPECT_EQ(summary.maxMs, 20.0);
}

TEST(InputLatencyLog, NothingArrivedMeansNoDelays) {
    InputLatencyLog log;
    log.addLost();
    log.addLost();
    const bench::InputLatencySummary summary = log.summary();
    EXPECT_EQ(summary.events, 2);
    EXPECT_EQ(summary.lost, 2);
    EXPECT_EQ(summary.p50Ms, 0.0);
    EXPECT_EQ(summary.p95Ms, 0.0);
    EXPECT_EQ(summary.maxMs, 0.0);
}

}  // namespace
