// The meter against a made-up screen and a hand-driven clock: a remote picture that shows the
// wall clock of some milliseconds ago, refreshed at a frame rate.
#include "bench/video/glass_to_glass_meter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bench/video/time_pattern.h"
#include "tests/bench/test_picture.h"

namespace {

using bench::GlassToGlassMeter;
using benchtest::TestPicture;

constexpr double kStartMs = 1734400000000.0;

// The controller's screen: every frame interval it shows the clock as it was `delay` ago. A grab
// takes grabCost of the clock; the server copies the screen half way through.
class RemoteScreen : public bench::ScreenGrabber {
public:
    RemoteScreen(double& now, double frameIntervalMs, double delayMs)
        : now_(now), frameIntervalMs_(frameIntervalMs), delayMs_(delayMs) {}

    std::optional<bench::ScreenFrame> grab() override {
        // The server copies the screen half way through the request.
        now_ += grabCost / 2;
        const double copiedAt = now_;
        now_ += grabCost / 2;
        if (failing) {
            return std::nullopt;
        }
        // The frame on screen now was drawn on the host at the start of its interval.
        const double frameStart =
            kStartMs +
            std::floor((copiedAt - delayMs_ - kStartMs) / frameIntervalMs_) * frameIntervalMs_;
        const uint64_t value = fixedValue.value_or(uint64_t(frameStart));
        if (value != shown_) {
            picture_ = TestPicture(700, 300);
            bench::drawTimePattern(picture_.data(), 700, 300, picture_.stride(), value,
                                   {11, 7, 20});
            shown_ = value;
        }
        return bench::ScreenFrame{picture_.data(), 700, 300, picture_.stride()};
    }

    double grabCost = 1.0;
    bool failing = false;
    std::optional<uint64_t> fixedValue;

private:
    double& now_;
    double frameIntervalMs_;
    double delayMs_;
    TestPicture picture_{700, 300};
    std::optional<uint64_t> shown_;
};

class Meter : public ::testing::Test {
protected:
    double now = kStartMs;
    int pauses = 0;
    GlassToGlassMeter::MsClock clock = [this] { return now; };
    GlassToGlassMeter::Pause pause = [this](double ms) {
        ++pauses;
        now += ms;
    };
};

TEST_F(Meter, ThirtyFramesASecondFortyMillisecondsLate) {
    RemoteScreen screen(now, 1000.0 / 30, 40.0);
    GlassToGlassMeter meter(screen, clock, pause);
    meter.setGrabIntervalMs(2.0);
    std::vector<double> heard;
    const bench::LatencySummary summary =
        meter.measure(3000.0, [&](uint64_t, double latency) { heard.push_back(latency); });
    // A new frame every 33.3 ms, first seen within one grab interval of its arrival.
    EXPECT_NEAR(summary.updatesPerSecond, 30.0, 0.5);
    EXPECT_EQ(int(heard.size()), summary.updates);
    EXPECT_GE(summary.p50Ms, 40.0);
    EXPECT_LE(summary.p95Ms, 40.0 + 2.0 + 1.0);  // the delay, a grab interval, truncation to ms
    EXPECT_EQ(summary.discarded, 0);
    // One grab per interval: 1 ms grabbing, 1 ms paused.
    EXPECT_NEAR(meter.grabs(), 1500, 2);
    EXPECT_EQ(meter.reads(), meter.grabs());
    EXPECT_GT(pauses, 1000);
}

TEST_F(Meter, SlowGrabsAreNotPausedAfter) {
    RemoteScreen screen(now, 1000.0 / 60, 20.0);
    screen.grabCost = 5.0;
    GlassToGlassMeter meter(screen, clock, pause);
    const bench::LatencySummary summary = meter.measure(1000.0);
    EXPECT_EQ(pauses, 0);
    EXPECT_NEAR(meter.grabs(), 200, 1);
    EXPECT_NEAR(summary.updatesPerSecond, 60.0, 1.0);
    EXPECT_GE(summary.p50Ms, 20.0);
    EXPECT_LE(summary.maxMs, 20.0 + 5.0 + 1.0);
}

TEST_F(Meter, WaitsForAFixedValue) {
    RemoteScreen screen(now, 1000.0 / 30, 0.0);
    screen.fixedValue = 987654321;
    GlassToGlassMeter meter(screen, clock, pause);
    EXPECT_TRUE(meter.waitForValue(987654321, 1000.0));
    EXPECT_EQ(meter.grabs(), 1);
    EXPECT_EQ(meter.waitForPattern(1000.0), 987654321u);
    const double before = now;
    EXPECT_FALSE(meter.waitForValue(123, 500.0));
    EXPECT_GE(now - before, 500.0);
    EXPECT_GT(meter.grabs(), 100);
}

TEST_F(Meter, AScreenThatCannotBeGrabbedGivesNothing) {
    RemoteScreen screen(now, 1000.0 / 30, 10.0);
    screen.failing = true;
    GlassToGlassMeter meter(screen, clock, pause);
    EXPECT_FALSE(meter.waitForPattern(200.0).has_value());
    const bench::LatencySummary summary = meter.measure(200.0);
    EXPECT_EQ(summary.updates, 0);
    EXPECT_GT(meter.grabs(), 0);
    EXPECT_EQ(meter.reads(), 0);
}

}  // namespace
