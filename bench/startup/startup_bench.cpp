// tm_startup_bench: how long the app takes from its start to its first picture on the screen,
// cold (a fresh home: no caches of its own, GStreamer's plug-in registry not yet built) and warm
// (the same home again), the CPU time its UI thread had used by then, and its resident memory 10 s
// after the start — beside a minimal Qt Quick window measured the same way, the floor of any Qt
// Quick start on this machine. The UI thread's CPU time grows far less than the wall time when
// other programs load the machine.
//
//   tm_startup_bench [--rounds N]
//
// Each program starts N times cold and N times warm on an Xvfb display of the benchmark's own.
// Prints a row per program (p50 and max of each) and the ratio of the two cold p50s. Exit code 0
// when the app's cold start is within 1.5 times the minimal window's and its memory after 10 s
// is at most 200 MB.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "bench/startup/first_paint.h"
#include "bench/video/latency_log.h"
#include "bench/video/process_stats.h"
#include "bench/video/x_screen_grabber.h"
#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/virtual_display.h"
#include "tests/e2e/support/watched_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kColdRatioTarget = 1.5;
constexpr double kMemoryTargetMb = 200.0;
constexpr auto kMemoryAfter = 10s;
constexpr auto kPaintTimeout = 30s;

struct Start {
    std::optional<double> paintMs;
    std::optional<double> uiCpuMs;     // the main thread's run time when the picture was seen
    std::optional<double> residentMb;  // 10 s after the start
};

// The program's start, given how to start it (true when it started) and its process ID.
struct Launch {
    std::function<bool()> start;
    std::function<qint64()> processId;
    std::function<void()> stop;
};

std::optional<double> residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const auto kb = bench::parseStatusKb(status.readAll().toStdString(), "VmRSS");
    return kb ? std::optional<double>(double(*kb) / 1024.0) : std::nullopt;
}

// The run time of the process's main thread (the UI thread of a Qt program) so far.
std::optional<double> mainThreadCpuMs(qint64 pid) {
    QFile schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!schedstat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const auto ns = bench::parseSchedstatRunNs(schedstat.readAll().toStdString());
    return ns ? std::optional<double>(double(*ns) / 1e6) : std::nullopt;
}

Start measureStart(bench::XScreenGrabber& grabber, const Launch& launch) {
    Start result;
    const auto before = grabber.grab();
    if (!before) {
        return result;
    }
    const bench::ScreenCopy quiet = bench::copyScreen(*before);
    const auto startedAt = Clock::now();
    if (!launch.start()) {
        return result;
    }
    if (const auto paint = bench::waitForFirstPaint(grabber, quiet, startedAt, kPaintTimeout)) {
        result.paintMs = double(paint->count());
        result.uiCpuMs = mainThreadCpuMs(launch.processId());
    }
    const auto rest = kMemoryAfter - (Clock::now() - startedAt);
    if (rest > 0s) {
        QThread::msleep(std::chrono::duration_cast<std::chrono::milliseconds>(rest).count());
    }
    result.residentMb = residentMb(launch.processId());
    launch.stop();
    // The screen settles back to what it showed before the next start.
    QThread::msleep(500);
    return result;
}

struct Row {
    const char* program;
    std::vector<double> cold, warm, memory;
    std::vector<double> coldUiCpu, warmUiCpu;
};

void keep(std::vector<double>& values, std::optional<double> value) {
    if (value) {
        values.push_back(*value);
    }
}

std::optional<double> p50(std::vector<double> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    return bench::percentile(values, 50.0);
}

void printRow(const Row& row) {
    auto cell = [](const std::vector<double>& values) {
        const auto median = p50(values);
        if (!median) {
            return std::string("-");
        }
        char text[48];
        std::snprintf(text, sizeof text, "%.0f (max %.0f)", *median,
                      *std::max_element(values.begin(), values.end()));
        return std::string(text);
    };
    std::printf("%-16s %-20s %-20s %-20s %-20s %-20s\n", row.program, cell(row.cold).c_str(),
                cell(row.warm).c_str(), cell(row.coldUiCpu).c_str(), cell(row.warmUiCpu).c_str(),
                cell(row.memory).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int rounds = 3;
    const QStringList arguments = application.arguments();
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    if (roundsAt >= 0 && roundsAt + 1 < arguments.size()) {
        rounds = std::max(1, arguments.at(roundsAt + 1).toInt());
    }

    e2e::VirtualDisplay display(QStringLiteral("1280x800x24"));
    if (!display.ok()) {
        std::fprintf(stderr, "no display: %s\n", qPrintable(display.error()));
        return 2;
    }
    bench::XScreenGrabber grabber(display.display().toStdString());
    if (!grabber.ok()) {
        std::fprintf(stderr, "the screen cannot be read: %s\n", grabber.error().c_str());
        return 2;
    }

    Row minimal{"minimal window", {}, {}, {}, {}, {}};
    Row app{"app", {}, {}, {}, {}, {}};
    for (int round = 0; round < rounds; ++round) {
        // The minimal window has no caches of its own: its cold and warm starts differ only by
        // what the system keeps between runs.
        for (auto [times, uiCpu] : {std::pair{&minimal.cold, &minimal.coldUiCpu},
                                    std::pair{&minimal.warm, &minimal.warmUiCpu}}) {
            e2e::WatchedProcess window(QStringLiteral("minimal window"),
                                       {SIGTERM, /*diesOfSignal=*/true, 10000});
            window.process().setProcessEnvironment([&] {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("DISPLAY"), display.display());
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
                return env;
            }());
            const Start start = measureStart(
                grabber, {[&] { return window.start(QStringLiteral(TM_MINIMAL_WINDOW_PATH), {}); },
                          [&] { return window.processId(); }, [&] { window.stop(); }});
            keep(*times, start.paintMs);
            keep(*uiCpu, start.uiCpuMs);
            keep(minimal.memory, start.residentMb);
        }
        // One installation: its first start is cold, its second warm.
        e2e::AppInstance instance(display.display(), QStringLiteral("app"));
        for (auto [times, uiCpu] :
             {std::pair{&app.cold, &app.coldUiCpu}, std::pair{&app.warm, &app.warmUiCpu}}) {
            const Start start = measureStart(
                grabber, {[&] { return instance.start(); }, [&] { return instance.processId(); },
                          [&] { instance.stop(); }});
            keep(*times, start.paintMs);
            keep(*uiCpu, start.uiCpuMs);
            keep(app.memory, start.residentMb);
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }

    std::printf(
        "start to first picture, ms, and the UI thread's CPU time by then: p50 (max) over %d "
        "starts each; memory 10 s after\n",
        rounds);
    std::printf("%-16s %-20s %-20s %-20s %-20s %-20s\n", "program", "cold ms", "warm ms",
                "UI CPU cold ms", "UI CPU warm ms", "resident MB");
    printRow(minimal);
    printRow(app);

    const auto appCold = p50(app.cold);
    const auto minimalCold = p50(minimal.cold);
    const auto appMemory = p50(app.memory);
    if (!appCold || !minimalCold || !appMemory) {
        std::printf("some starts showed nothing in time\n");
        return 1;
    }
    const double ratio = *appCold / *minimalCold;
    const double maxMemory = *std::max_element(app.memory.begin(), app.memory.end());
    std::printf(
        "app cold / minimal cold: %.2f (target at most %.2f); app memory at most %.0f MB "
        "(target at most %.0f)\n",
        ratio, kColdRatioTarget, maxMemory, kMemoryTargetMb);
    return ratio <= kColdRatioTarget && maxMemory <= kMemoryTargetMb ? 0 : 1;
}
