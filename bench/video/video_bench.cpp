// tm_video_bench: glass-to-glass delay, frame rate, CPU and memory of a screen share, per
// configuration, on one machine.
//
//   tm_video_bench [--seconds S] [--only 1280x720@30]
//
// For each configuration: two installations on displays of their own (the host's at the
// configuration's size), the wall clock drawn as the time pattern on the host's screen
// (tm_pattern_clock), the controller connected and showing the host's screen; then the
// controller's screen is grabbed and read for S seconds (default 10). One table row each.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/video/glass_to_glass_meter.h"
#include "bench/video/pair_usage.h"
#include "bench/video/process_stats.h"
#include "bench/video/screen_request.h"
#include "bench/video/x_screen_grabber.h"
#include "tests/e2e/support/display_program.h"
#include "tests/e2e/support/session_pair.h"

namespace {

struct Configuration {
    const char* name;
    int width;
    int height;
    int fps;
    std::optional<double> p50TargetMs;
};

const Configuration kConfigurations[] = {
    {"1280x720@30", 1280, 720, 30, 25.0},
    {"1920x1080@30", 1920, 1080, 30, 35.0},
    {"1920x1080@60", 1920, 1080, 60, std::nullopt},
};

// The frame rate counts as held when at least this part of the frames reach the screen.
constexpr double kHeldFrameRate = 0.9;

struct Row {
    bench::LatencySummary latency;
    bench::ProcessUsage host;
    bench::ProcessUsage controller;
};

// Runs one configuration; the row, or nothing after printing why.
std::optional<Row> run(const Configuration& configuration, double seconds) {
    auto failed = [&](const QString& why) {
        std::fprintf(stderr, "%s: %s\n", configuration.name, why.toLocal8Bit().constData());
        return std::nullopt;
    };
    e2e::SessionPair pair(
        QStringLiteral("%1x%2x24").arg(configuration.width).arg(configuration.height));
    if (!pair.start()) {
        return failed(pair.lastError());
    }
    // The pattern clock on the host's display, away from the edges: the controller's "cover" fit
    // may crop a few pixels at the sides.
    e2e::DisplayProgram clock(QStringLiteral(TM_PATTERN_CLOCK_PATH),
                              {QStringLiteral("--geometry"), QStringLiteral("800x300+240+120")},
                              pair.hostDisplay().display());
    if (!clock.running()) {
        return failed(QStringLiteral("tm_pattern_clock did not start"));
    }
    if (!pair.connect()) {
        return failed(pair.lastError());
    }
    const QString videoSize =
        QStringLiteral("%1x%2").arg(configuration.width).arg(configuration.height);
    if (!bench::requestRemoteScreen(pair, videoSize, configuration.fps)) {
        return failed(QStringLiteral("the host's screen was not requested"));
    }
    bench::XScreenGrabber grabber(pair.controllerDisplay().display().toStdString());
    if (!grabber.ok()) {
        return failed(QString::fromStdString(grabber.error()));
    }
    bench::GlassToGlassMeter meter(grabber);
    if (!meter.waitForPattern(20000)) {
        return failed(QStringLiteral("no time pattern on the controller's screen"));
    }
    QString error;
    std::optional<bench::PairUsageSampler> usage = bench::PairUsageSampler::start(pair, &error);
    if (!usage) {
        return failed(error);
    }
    Row row;
    row.latency = meter.measure(seconds * 1000);
    const std::optional<bench::PairUsage> used = usage->finish();
    if (!used) {
        return failed(QStringLiteral("a program ended while being measured"));
    }
    row.host = used->host;
    row.controller = used->controller;
    return row;
}

// What keeps the row from meeting its targets; empty when it meets them.
std::string misses(const Configuration& configuration, const Row& row) {
    std::string missed;
    if (row.latency.updatesPerSecond < kHeldFrameRate * configuration.fps) {
        missed += " frame rate";
    }
    if (configuration.p50TargetMs && row.latency.p50Ms > *configuration.p50TargetMs) {
        missed += " p50";
    }
    return missed;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    double seconds = 10;
    QString only;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--seconds") && i + 1 < arguments.size()) {
            seconds = arguments[++i].toDouble();
        } else if (arguments[i] == QStringLiteral("--only") && i + 1 < arguments.size()) {
            only = arguments[++i];
        } else {
            std::fprintf(stderr, "usage: tm_video_bench [--seconds S] [--only 1280x720@30]\n");
            return 2;
        }
    }

    std::printf("%-14s %6s %8s %8s %8s %8s %9s %9s %9s %9s  %s\n", "configuration", "fps",
                "frames/s", "p50 ms", "p95 ms", "max ms", "host CPU%", "ctrl CPU%", "host MB",
                "ctrl MB", "result");
    bool allMet = true;
    for (const Configuration& configuration : kConfigurations) {
        if (!only.isEmpty() && only != QLatin1String(configuration.name)) {
            continue;
        }
        const auto row = run(configuration, seconds);
        if (!row) {
            std::printf("%-14s %6d %8s  (not measured, see above)\n", configuration.name,
                        configuration.fps, "-");
            allMet = false;
            continue;
        }
        const std::string missed = misses(configuration, *row);
        allMet = allMet && missed.empty();
        std::printf("%-14s %6d %8.1f %8.1f %8.1f %8.1f %9.0f %9.0f %9.0f %9.0f  %s\n",
                    configuration.name, configuration.fps, row->latency.updatesPerSecond,
                    row->latency.p50Ms, row->latency.p95Ms, row->latency.maxMs,
                    row->host.cpuPercent, row->controller.cpuPercent,
                    row->host.peakMemoryKb / 1024.0, row->controller.peakMemoryKb / 1024.0,
                    missed.empty() ? "met" : ("missed:" + missed).c_str());
        std::fflush(stdout);
    }
    return allMet ? 0 : 1;
}
