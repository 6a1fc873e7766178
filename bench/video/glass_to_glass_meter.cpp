/*
 * Turns repeated screen grabs into delay figures. A single loop paces the grabs, reads the time
 * pattern from each picture and hands every reading to a predicate; measuring and the two kinds of
 * waiting differ only in that predicate. Clock and pause are passed in, so the timing can be
 * driven without real waiting.
 */
#include "bench/video/glass_to_glass_meter.h"

#include <chrono>
#include <thread>

#include "bench/video/time_pattern.h"

namespace bench {

GlassToGlassMeter::GlassToGlassMeter(ScreenGrabber& grabber, MsClock clock, Pause pause)
    : grabber_(grabber), clock_(std::move(clock)), pause_(std::move(pause)) {}

double GlassToGlassMeter::wallClockMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void GlassToGlassMeter::sleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

std::optional<GlassToGlassMeter::Reading> GlassToGlassMeter::next() {
    // With a grab begun at 1000, an interval of 2 and the clock now at 1000.5, the wait is 1.5 ms;
    // a grab slower than the interval leaves nothing to wait for.
    const double wait = lastGrabStart_ + grabIntervalMs_ - clock_();
    if (wait > 0) {
        pause_(wait);
    }
    const double before = clock_();
    lastGrabStart_ = before;
    const auto frame = grabber_.grab();
    const double after = clock_();
    ++grabs_;
    if (!frame) {
        return std::nullopt;
    }
    const auto value = readTimePattern(frame->bgrx, frame->width, frame->height, frame->stride);
    if (!value) {
        return std::nullopt;
    }
    ++reads_;
    // The server copied the screen at some moment during the request.
    return Reading{(before + after) / 2.0, *value};
}

bool GlassToGlassMeter::runUntil(double durationMs,
                                 const std::function<bool(const Reading&)>& done) {
    // The counts start again with each run, waiting runs included. Time is checked only between
    // grabs, so a run may end slightly late.
    grabs_ = reads_ = 0;
    const double end = clock_() + durationMs;
    while (clock_() < end) {
        if (const auto reading = next(); reading && done(*reading)) {
            return true;
        }
    }
    return false;
}

LatencySummary GlassToGlassMeter::measure(double durationMs, const UpdateCallback& onUpdate) {
    LatencyLog log;
    const double start = clock_();
    runUntil(durationMs, [&](const Reading& reading) {
        const auto latency = log.add(reading.seenAtMs, reading.value);
        if (latency && onUpdate) {
            onUpdate(reading.value, *latency);
        }
        // Never satisfied, so that the run lasts its full time.
        return false;
    });
    return log.summary((clock_() - start) / 1000.0);
}

bool GlassToGlassMeter::waitForValue(uint64_t value, double timeoutMs) {
    return runUntil(timeoutMs, [&](const Reading& reading) { return reading.value == value; });
}

std::optional<uint64_t> GlassToGlassMeter::waitForPattern(double timeoutMs) {
    std::optional<uint64_t> seen;
    runUntil(timeoutMs, [&](const Reading& reading) {
        seen = reading.value;
        return true;
    });
    return seen;
}

}  // namespace bench
