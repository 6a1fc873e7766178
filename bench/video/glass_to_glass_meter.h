// Glass-to-glass delay on one machine: the host's screen shows the wall clock as a time pattern,
// the controller shows the host's screen; the meter grabs the controller's screen over and over,
// reads the pattern and, for each new value, takes the difference to the same wall clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "bench/video/latency_log.h"
#include "bench/video/screen_grabber.h"

namespace bench {

class GlassToGlassMeter {
public:
    using MsClock = std::function<double()>;  // wall clock, ms since the epoch
    using Pause = std::function<void(double ms)>;
    using UpdateCallback = std::function<void(uint64_t value, double latencyMs)>;

    explicit GlassToGlassMeter(ScreenGrabber& grabber, MsClock clock = wallClockMs,
                               Pause pause = sleepMs);

    // The least time between the starts of two grabs: each grab costs the X server a copy of the
    // whole screen, on the machine being measured.
    void setGrabIntervalMs(double ms) { grabIntervalMs_ = ms; }

    // Grabs and reads for a while; onUpdate hears of each new value and its delay.
    LatencySummary measure(double durationMs, const UpdateCallback& onUpdate = {});
    // Grabs until the screen shows the value; false when time is up.
    bool waitForValue(uint64_t value, double timeoutMs);
    // Grabs until some pattern can be read; its value, or nothing when time is up.
    std::optional<uint64_t> waitForPattern(double timeoutMs);

    // Counts of the last run: pictures grabbed, and those in which a pattern was read.
    int grabs() const { return grabs_; }
    int reads() const { return reads_; }

    static double wallClockMs();
    static void sleepMs(double ms);

private:
    struct Reading {
        double seenAtMs;
        uint64_t value;
    };
    // Waits for the next grab slot, grabs and reads; seenAtMs is the middle of the grab.
    std::optional<Reading> next();
    // Runs next() until the predicate holds or time is up.
    bool runUntil(double durationMs, const std::function<bool(const Reading&)>& done);

    ScreenGrabber& grabber_;
    MsClock clock_;
    Pause pause_;
    double grabIntervalMs_ = 2.0;
    double lastGrabStart_ = 0;
    int grabs_ = 0;
    int reads_ = 0;
};

}  // namespace bench
