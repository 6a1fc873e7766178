// The delays and update rate worked out from the values read off the screen.
#include "bench/video/latency_log.h"

#include <gtest/gtest.h>

namespace {

using bench::LatencyLog;
using bench::percentile;

TEST(Percentile, NearestRank) {
    const std::vector<double> sorted{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(percentile(sorted, 50), 5);
    EXPECT_EQ(percentile(sorted, 95), 10);
    EXPECT_EQ(percentile(sorted, 10), 1);
    EXPECT_EQ(percentile(sorted, 100), 10);
    EXPECT_EQ(percentile({42}, 50), 42);
    EXPECT_EQ(percentile({}, 50), 0);
}

TEST(LatencyLog, TheFirstValueOnScreenIsNoUpdate) {
    // It has been on the screen since before the log started: its delay is unknown.
    LatencyLog log;
    EXPECT_FALSE(log.add(1000.0, 900));
    EXPECT_FALSE(log.add(1010.0, 900));
    EXPECT_EQ(log.summary(1.0).updates, 0);
    EXPECT_EQ(log.lastValue(), 900u);
}

TEST(LatencyLog, EachNewValueIsOneDelay) {
    LatencyLog log;
    log.add(1000.0, 990);
    // Frames every 33 ms arriving 20, 25, 30 ms after they were drawn; repeats are not updates.
    EXPECT_EQ(log.add(1053.0, 1033), 20.0);
    EXPECT_FALSE(log.add(1060.0, 1033));
    EXPECT_EQ(log.add(1091.0, 1066), 25.0);
    EXPECT_EQ(log.add(1129.0, 1099), 30.0);
    const bench::LatencySummary summary = log.summary(0.5);
    EXPECT_EQ(summary.updates, 3);
    EXPECT_EQ(summary.discarded, 0);
    EXPECT_DOUBLE_EQ(summary.updatesPerSecond, 6.0);
    EXPECT_EQ(summary.p50Ms, 25.0);
    EXPECT_EQ(summary.p95Ms, 30.0);
    EXPECT_EQ(summary.maxMs, 30.0);
}

TEST(LatencyLog, ImpossibleDelaysAreCountedNotMeasured) {
    constexpr double kNow = 1734400000000.0;
    LatencyLog log;
    log.add(kNow, uint64_t(kNow) - 10);
    EXPECT_FALSE(log.add(kNow + 10, uint64_t(kNow) + 100));        // shown before it was drawn
    EXPECT_FALSE(log.add(kNow + 20, 7));                           // a value no clock shows
    EXPECT_EQ(log.add(kNow + 30, uint64_t(kNow) + 28), 2.0);       // a fast frame is fine
    EXPECT_EQ(log.add(kNow + 40, uint64_t(kNow) + 43), -3.0);      // jitter of the clock reading
    EXPECT_EQ(log.add(kNow + 9040, uint64_t(kNow) + 50), 8990.0);  // a stall is measured
    const bench::LatencySummary summary = log.summary(1.0);
    EXPECT_EQ(summary.updates, 5);
    EXPECT_EQ(summary.discarded, 2);
    EXPECT_EQ(summary.maxMs, 8990.0);
}

TEST(LatencyLog, EmptySummary) {
    const bench::LatencySummary summary = LatencyLog().summary(0);
    EXPECT_EQ(summary.updates, 0);
    EXPECT_EQ(summary.updatesPerSecond, 0);
    EXPECT_EQ(summary.p50Ms, 0);
}

}  // namespace
