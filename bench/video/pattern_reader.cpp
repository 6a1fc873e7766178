// tm_pattern_reader: grabs an X display over and over, reads the time pattern and reports the
// delay of each new value against the wall clock of this machine.
//
//   tm_pattern_reader [--display :N] [--seconds S] [--interval-ms MS] [--expect VALUE] [--verbose]
//
// Without --expect: measures for S seconds (default 10) and prints a summary: updates seen,
// updates per second, delay p50 / p95 / max. With --expect: exits 0 as soon as the screen shows
// VALUE, 1 when S seconds (default 30) pass without it. SIGTERM ends it with exit status 0 and
// nothing printed.
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "bench/video/glass_to_glass_meter.h"
#include "bench/video/x_screen_grabber.h"

namespace {

struct Options {
    std::string display;
    std::optional<double> seconds;
    double intervalMs = 2.0;
    std::optional<uint64_t> expect;
    bool verbose = false;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const char* text = argv[++i];
        if (name == "--display") {
            options.display = text;
        } else if (name == "--seconds") {
            options.seconds = std::atof(text);
        } else if (name == "--interval-ms") {
            options.intervalMs = std::atof(text);
        } else if (name == "--expect") {
            options.expect = std::strtoull(text, nullptr, 10);
        } else {
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGTERM, [](int) { _exit(0); });
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: tm_pattern_reader [--display :N] [--seconds S] [--interval-ms MS] "
                     "[--expect VALUE] [--verbose]\n");
        return 2;
    }
    bench::XScreenGrabber grabber(options->display);
    if (!grabber.ok()) {
        std::fprintf(stderr, "tm_pattern_reader: %s\n", grabber.error().c_str());
        return 2;
    }
    bench::GlassToGlassMeter meter(grabber);
    meter.setGrabIntervalMs(options->intervalMs);

    if (options->expect) {
        const bool seen =
            meter.waitForValue(*options->expect, options->seconds.value_or(30) * 1000);
        std::printf("%s %" PRIu64 " after %d grabs\n", seen ? "read" : "did not read",
                    *options->expect, meter.grabs());
        return seen ? 0 : 1;
    }

    const bench::LatencySummary summary =
        meter.measure(options->seconds.value_or(10) * 1000, [&](uint64_t value, double latency) {
            if (options->verbose) {
                std::printf("%" PRIu64 " %.1f ms\n", value, latency);
            }
        });
    std::printf(
        "screen %dx%d (%s), %d grabs, %d read\n"
        "updates %d (%.1f/s), discarded %d, latency p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
        grabber.width(), grabber.height(),
        grabber.usesSharedMemory() ? "shared memory" : "XGetImage", meter.grabs(), meter.reads(),
        summary.updates, summary.updatesPerSecond, summary.discarded, summary.p50Ms, summary.p95Ms,
        summary.maxMs);
    return summary.updates > 0 ? 0 : 1;
}
