// tm_video_bench: glass-to-glass delay, frame rate, CPU and memory of a screen share, per
// configuration, on one machine, beside the bare pipeline of the same capture, codec and drawing.
//
//   tm_video_bench [--seconds S] [--only 1280x720@30] [--rounds N] [--load] [--load-jobs N]
//
// For each configuration and round: two installations on displays of their own (the host's at the
// configuration's size), the wall clock drawn as the time pattern on the host's screen
// (tm_pattern_clock), the controller connected and showing the host's screen; then the
// controller's screen is grabbed and read for S seconds (default 10). The bare pipeline
// (bare_run.h) is read the same way; app and bare runs take turns. One row per run, then one
// comparison row per configuration with the medians of its rounds.
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/video/bare_run.h"
#include "bench/video/build_load.h"
#include "bench/video/glass_to_glass_meter.h"
#include "bench/video/pair_usage.h"
#include "bench/video/process_stats.h"
#include "bench/video/screen_request.h"
#include "bench/video/video_bench_rules.h"
#include "bench/video/x_screen_grabber.h"
#include "tests/e2e/support/display_program.h"
#include "tests/e2e/support/session_pair.h"

namespace {

using bench::AppFigures;
using bench::BareFigures;
using bench::VideoConfiguration;

const VideoConfiguration kConfigurations[] = {
    {"1280x720@30", 1280, 720, 30, 25.0, true},
    {"1920x1080@30", 1920, 1080, 30, 35.0, false},
    {"1920x1080@60", 1920, 1080, 60, std::nullopt, false},
};

// The pattern clock's window on the sending screen, away from the edges: the controller's "cover"
// fit may crop a few pixels at the sides.
const QString kClockGeometry = QStringLiteral("800x300+240+120");

// One run's figures as the rows print them; first/second: host and controller, or the bare
// sender and receiver.
struct Row {
    bench::LatencySummary latency;
    bench::ProcessUsage first;
    bench::ProcessUsage second;
    std::optional<double> load;
};

std::optional<double> loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::stringstream text;
    text << file.rdbuf();
    return bench::parseLoadAverage(text.str());
}

// Runs the app for one configuration; the row, or nothing after printing why.
std::optional<Row> runApp(const VideoConfiguration& configuration, double seconds) {
    auto failed = [&](const QString& why) {
        std::fprintf(stderr, "%s app: %s\n", configuration.name, why.toLocal8Bit().constData());
        return std::nullopt;
    };
    e2e::SessionPair pair(
        QStringLiteral("%1x%2x24").arg(configuration.width).arg(configuration.height));
    if (!pair.start()) {
        return failed(pair.lastError());
    }
    e2e::DisplayProgram clock(QStringLiteral(TM_PATTERN_CLOCK_PATH),
                              {QStringLiteral("--geometry"), kClockGeometry},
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
    row.first = used->host;
    row.second = used->controller;
    row.load = loadAverage();
    return row;
}

std::optional<Row> runBare(const VideoConfiguration& configuration, double seconds) {
    const bench::BareRunSetup setup{configuration.width,
                                    configuration.height,
                                    configuration.fps,
                                    seconds,
                                    QStringLiteral(TM_PATTERN_CLOCK_PATH),
                                    kClockGeometry};
    QString error;
    const std::optional<bench::BareRun> run = bench::runBarePipeline(setup, &error);
    if (!run) {
        std::fprintf(stderr, "%s bare: %s\n", configuration.name, error.toLocal8Bit().constData());
        return std::nullopt;
    }
    return Row{run->latency, run->sender, run->receiver, loadAverage()};
}

void printRowHeader() {
    std::printf("%-14s %-5s %5s %8s %7s %7s %7s %10s %10s %8s %8s %5s\n", "configuration", "run",
                "round", "frames/s", "p50 ms", "p95 ms", "max ms", "host|send", "ctrl|recv",
                "host|snd", "ctrl|rcv", "load");
    std::printf("%-14s %-5s %5s %8s %7s %7s %7s %10s %10s %8s %8s %5s\n", "", "", "", "", "", "",
                "", "CPU %", "CPU %", "peak MB", "peak MB", "1 min");
}

void printRow(const VideoConfiguration& configuration, const char* run, int round,
              const std::optional<Row>& row) {
    if (!row) {
        std::printf("%-14s %-5s %5d  (not measured, see above)\n", configuration.name, run, round);
    } else {
        std::printf("%-14s %-5s %5d %8.1f %7.1f %7.1f %7.1f %10.0f %10.0f %8.0f %8.0f %5.1f\n",
                    configuration.name, run, round, row->latency.updatesPerSecond,
                    row->latency.p50Ms, row->latency.p95Ms, row->latency.maxMs,
                    row->first.cpuPercent, row->second.cpuPercent, row->first.peakMemoryKb / 1024.0,
                    row->second.peakMemoryKb / 1024.0, row->load.value_or(-1));
    }
    std::fflush(stdout);
}

AppFigures appFigures(const Row& row) {
    return {row.latency.updatesPerSecond, row.latency.p50Ms, row.latency.p95Ms,
            row.first.cpuPercent, row.second.cpuPercent};
}

BareFigures bareFigures(const Row& row) {
    return {row.latency.updatesPerSecond, row.latency.p50Ms, row.latency.p95Ms,
            row.first.cpuPercent, row.second.cpuPercent};
}

// "1.23×", or "-" when there is no base to divide by.
std::string ratioText(double value, double base) {
    const auto r = bench::ratio(value, base);
    if (!r) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", *r);
    return text;
}

struct Measured {
    const VideoConfiguration* configuration;
    std::vector<AppFigures> app;
    std::vector<BareFigures> bare;
};

// One row per configuration: the app's medians beside the bare pipeline's; whether it met its
// targets.
bool printComparison(const std::vector<Measured>& measured, int rounds) {
    std::printf("\n%-14s %8s %8s %8s %7s %6s %8s %7s %7s %9s %8s %7s %9s %8s %8s  %s\n",
                "configuration", "app p50", "bare p50", "of bare", "app p95", "of p50", "bare p95",
                "ctrl %", "recv %", "of recv", "host %", "send %", "of send", "app f/s", "bare f/s",
                "result");
    bool allMet = true;
    for (const Measured& each : measured) {
        const VideoConfiguration& configuration = *each.configuration;
        if (each.app.empty()) {
            std::printf("%-14s  (the app was not measured)\n", configuration.name);
            allMet = false;
            continue;
        }
        const AppFigures app = bench::medianFigures(each.app);
        const std::optional<BareFigures> bare =
            each.bare.empty() ? std::nullopt
                              : std::optional<BareFigures>(bench::medianFigures(each.bare));
        const BareFigures shown = bare.value_or(BareFigures{});
        QStringList missed = bench::missedTargets(configuration, app, bare);
        // A run that was not measured fails the row even when the other rounds met the targets.
        if (int(each.app.size()) != rounds || int(each.bare.size()) != rounds) {
            missed << QStringLiteral("a run not measured");
        }
        allMet = allMet && missed.isEmpty();
        std::printf(
            "%-14s %8.1f %8.1f %8s %7.1f %6s %8.1f %7.0f %7.0f %9s %8.0f %7.0f %9s %8.1f %8.1f  "
            "%s\n",
            configuration.name, app.p50Ms, shown.p50Ms, ratioText(app.p50Ms, shown.p50Ms).c_str(),
            app.p95Ms, ratioText(app.p95Ms, app.p50Ms).c_str(), shown.p95Ms, app.controllerCpu,
            shown.receiverCpu, ratioText(app.controllerCpu, shown.receiverCpu).c_str(), app.hostCpu,
            shown.senderCpu, ratioText(app.hostCpu, shown.senderCpu).c_str(), app.framesPerSecond,
            shown.framesPerSecond,
            missed.isEmpty()
                ? "met"
                : ("missed: " + missed.join(QStringLiteral(", "))).toUtf8().constData());
    }
    std::printf(
        "targets: p50 <= %.2fx bare, p95 <= %.2fx own p50, controller CPU <= %.0fx bare "
        "receiver (1280x720@30), frames/s >= %.0f %% of the rate asked, p50 <= 25 ms "
        "(1280x720@30) and 35 ms (1920x1080@30)\n",
        bench::kP50OfBare, bench::kP95OfP50, bench::kControllerCpuOfBareReceiver,
        bench::kHeldFrameRate * 100);
    return allMet;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QString error;
    const std::optional<bench::VideoBenchOptions> options =
        bench::parseVideoBenchArguments(application.arguments().mid(1), &error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s\n", error.toLocal8Bit().constData(), bench::kVideoBenchUsage);
        return 2;
    }

    std::unique_ptr<bench::BuildLoad> load;
    if (options->load) {
        const int jobs = options->loadJobs > 0
                             ? options->loadJobs
                             : int(std::max(1u, std::thread::hardware_concurrency()));
        load = bench::BuildLoad::start(QStringLiteral(TM_SOURCE_DIR), jobs, &error);
        if (!load) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 2;
        }
        if (!load->waitUntilCompiling(180000)) {
            std::fprintf(stderr, "the build beside the bench did not start compiling; see %s\n",
                         load->logPath().toLocal8Bit().constData());
            return 2;
        }
        std::printf("load: a build of %s with %d jobs beside the measurement\n", TM_SOURCE_DIR,
                    jobs);
    }

    printRowHeader();
    std::vector<Measured> measured;
    std::vector<double> loads;
    for (const VideoConfiguration& configuration : kConfigurations) {
        if (!options->only.isEmpty() && options->only != QLatin1String(configuration.name)) {
            continue;
        }
        Measured each{&configuration, {}, {}};
        for (int round = 1; round <= options->rounds; ++round) {
            // Turns alternate which goes first, so that neither always meets a quieter machine.
            const bool appFirst = round % 2 == 1;
            for (const bool isApp : {appFirst, !appFirst}) {
                auto runOnce = [&] {
                    return isApp ? runApp(configuration, options->seconds)
                                 : runBare(configuration, options->seconds);
                };
                // On a busy machine a start-up now and then runs past its wait (a program not
                // online in time): one more try before the run counts as not measured.
                std::optional<Row> row = runOnce();
                if (!row) {
                    std::fprintf(stderr, "%s: trying that run once more\n", configuration.name);
                    row = runOnce();
                }
                printRow(configuration, isApp ? "app" : "bare", round, row);
                if (!row) {
                    continue;
                }
                if (row->load) {
                    loads.push_back(*row->load);
                }
                if (isApp) {
                    each.app.push_back(appFigures(*row));
                } else {
                    each.bare.push_back(bareFigures(*row));
                }
            }
        }
        measured.push_back(std::move(each));
    }
    if (load) {
        load->stop();
    }

    const bool allMet = printComparison(measured, options->rounds);
    if (!loads.empty()) {
        std::printf("load average (1 min) at the end of the runs: %.1f to %.1f%s\n",
                    *std::min_element(loads.begin(), loads.end()),
                    *std::max_element(loads.begin(), loads.end()),
                    load ? " (with the build beside)" : "");
    }
    return allMet ? 0 : 1;
}
