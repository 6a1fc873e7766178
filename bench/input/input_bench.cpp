// tm_input_bench: the delay of remote pointer input, from a move of the controller's pointer to
// the host's pointer at the same point, on one machine.
//
//   tm_input_bench [--events N] [--gap-ms G]
//
// Two installations on displays of their own, the host's screen the size of the controller's
// window (1280 × 740) so the video is shown at its own size and window points are host points.
// The controller connects, shows the host's screen, leaves observer mode and hides the menu.
// Then, N times (default 300): the controller's pointer is moved over the video with XTEST, and
// the time until the host's pointer is at that point is taken from the motion event on the host's
// display. G ms (default 20) between events keep them from queueing behind one another. Last, two
// clicks 120 ms apart over the video must reach the host's display as one double click.
#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <utility>

#include "bench/input/click_reading.h"
#include "bench/input/host_pointer_watch.h"
#include "bench/input/input_latency_log.h"
#include "bench/input/xtest_pointer.h"
#include "bench/video/pair_usage.h"
#include "bench/video/process_stats.h"
#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/session_pair.h"

namespace {

const QString kHostScreen = QStringLiteral("1280x740x24");
const QString kPermissions =
    QStringLiteral(R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true,)"
                   R"("allowMouseKeyboard":true})");

constexpr double kP50TargetMs = 10.0;
// The double click: two clicks this far apart on the controller, read on the host after the
// quiet time, must be one double click in X's default interval.
constexpr int kDoubleClickGapMs = 120;
constexpr double kDoubleClickQuietMs = 1500.0;
constexpr unsigned long kDoubleClickIntervalMs = 400;
// An event not on the host after this long is lost.
constexpr double kLostAfterMs = 1000.0;
// Moves before the measured ones: they wait until the video is shown (the controller maps
// points through it) and warm up both programs' input paths.
constexpr int kWarmUpEvents = 5;
constexpr double kFirstMoveTimeoutMs = 30000.0;
constexpr double kRetryFirstMoveMs = 500.0;

// The i-th window point the pointer is sent to: a walk over the middle of the video, clear of
// the menu button, whose every step changes both coordinates (a move to the same place is no
// event) and which comes back to a point only after 35 steps (a late event is not taken for a
// later one).
std::pair<int, int> targetPoint(int i) {
    return {340 + (i % 7) * 100, 220 + (i % 5) * 60};
}

// Runs the event loop for a while: the programs' console output is read off their pipes, so
// neither blocks on a full pipe while being measured.
void serviceFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The end of a program's console output, everything it has written so far included.
QString recentOutput(e2e::AppInstance& app) {
    serviceFor(200);
    app.waitForOutput(QString(), 0);  // takes in what the program wrote (empty text: no wait)
    return app.output().right(3000);
}

struct Measurement {
    bench::InputLatencySummary latency;
    bench::ProcessUsage host;
    bench::ProcessUsage controller;
    bench::ClickReading doubleClick;
};

class InputBench {
public:
    InputBench(int events, int gapMs) : events_(events), gapMs_(gapMs) {}

    // The measurement, or nothing after printing why.
    std::optional<Measurement> run() {
        pair_.setHostPreference(QStringLiteral("device_permission"), kPermissions);
        if (!pair_.start() || !pair_.connect()) {
            return failed(pair_.lastError());
        }
        namespace panel = e2e::control_panel;
        if (!panel::requestRemoteScreen(pair_)) {
            return failed(QStringLiteral("the host's screen did not arrive"));
        }
        if (!panel::enterControlMode(pair_)) {
            return failed(QStringLiteral("the controller did not leave observer mode"));
        }
        // The rails would cover part of the video.
        if (!panel::showMenu(pair_.controller(), false)) {
            return failed(QStringLiteral("the menu could not be hidden"));
        }
        const auto window = pair_.controller().waitForWindow();
        if (!window) {
            return failed(QStringLiteral("the controller's window was not found"));
        }
        bench::XTestPointer pointer(pair_.controllerDisplay().display().toStdString());
        bench::HostPointerWatch watch(pair_.hostDisplay().display().toStdString());
        if (!pointer.ok() || !watch.ok()) {
            return failed(QString::fromStdString(pointer.error() + watch.error()));
        }
        const auto origin = pointer.windowOrigin(window->toULong());
        if (!origin) {
            return failed(QStringLiteral("the controller's window has no place on its screen"));
        }
        auto send = [&](int index, double timeoutMs) -> std::optional<double> {
            const auto [x, y] = targetPoint(index);
            watch.discardEvents();
            const double sentAt = bench::monotonicMs();
            pointer.moveTo(origin->first + x, origin->second + y);
            const auto arrivedAt = watch.waitForPointerAt(x, y, sentAt + timeoutMs);
            serviceFor(gapMs_);
            if (!arrivedAt) {
                return std::nullopt;
            }
            return *arrivedAt - sentAt;
        };

        // Moves over a video that is not shown yet go nowhere: moves until one arrives.
        int index = 0;
        const double firstMoveDeadline = bench::monotonicMs() + kFirstMoveTimeoutMs;
        bool arrived = false;
        while (!arrived && bench::monotonicMs() < firstMoveDeadline) {
            arrived = send(index++, kRetryFirstMoveMs).has_value();
        }
        if (!arrived) {
            const auto at = watch.pointer().value_or(std::make_pair(-1, -1));
            return failed(QStringLiteral("no pointer move reached the host (its pointer is at "
                                         "%1,%2)\nhost: %3\ncontroller: %4")
                              .arg(at.first)
                              .arg(at.second)
                              .arg(recentOutput(pair_.host()), recentOutput(pair_.controller())));
        }
        for (int i = 1; i < kWarmUpEvents; ++i) {
            send(index++, kLostAfterMs);
        }

        QString error;
        std::optional<bench::PairUsageSampler> usage =
            bench::PairUsageSampler::start(pair_, &error);
        if (!usage) {
            return failed(error);
        }
        bench::InputLatencyLog log;
        for (int i = 0; i < events_; ++i) {
            if (const auto delay = send(index++, kLostAfterMs)) {
                log.addDelay(*delay);
            } else {
                log.addLost();
            }
        }
        const std::optional<bench::PairUsage> used = usage->finish();
        if (!used) {
            return failed(QStringLiteral("a program ended while being measured"));
        }

        // A double click over the video: what the host's display gets.
        const auto [x, y] = targetPoint(index);
        pointer.moveTo(origin->first + x, origin->second + y);
        watch.waitForPointerAt(x, y, bench::monotonicMs() + kLostAfterMs);
        serviceFor(gapMs_);
        watch.discardEvents();
        pointer.click(1, 2, kDoubleClickGapMs);
        const std::vector<bench::ButtonEvent> buttons =
            watch.buttonEventsUntil(bench::monotonicMs() + kDoubleClickQuietMs);
        return Measurement{log.summary(), used->host, used->controller, bench::readClicks(buttons)};
    }

private:
    std::nullopt_t failed(const QString& why) {
        std::fprintf(stderr, "tm_input_bench: %s\n", why.toLocal8Bit().constData());
        return std::nullopt;
    }

    int events_;
    int gapMs_;
    e2e::SessionPair pair_{kHostScreen};
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int events = 300;
    int gapMs = 20;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        bool ok = true;
        if (arguments[i] == QStringLiteral("--events") && i + 1 < arguments.size()) {
            events = arguments[++i].toInt(&ok);
        } else if (arguments[i] == QStringLiteral("--gap-ms") && i + 1 < arguments.size()) {
            gapMs = arguments[++i].toInt(&ok);
        } else {
            ok = false;
        }
        if (!ok || events <= 0 || gapMs < 0) {
            std::fprintf(stderr, "usage: tm_input_bench [--events N] [--gap-ms G]\n");
            return 2;
        }
    }

    const auto measured = InputBench(events, gapMs).run();
    std::printf("%6s %5s %8s %8s %8s %9s %9s %9s %9s  %s\n", "events", "lost", "p50 ms", "p95 ms",
                "max ms", "host CPU%", "ctrl CPU%", "host MB", "ctrl MB", "result");
    if (!measured) {
        std::printf("%6d %5s  (not measured, see above)\n", events, "-");
        return 1;
    }
    const bench::InputLatencySummary& latency = measured->latency;
    const bool latencyMet = latency.lost < latency.events && latency.p50Ms < kP50TargetMs;
    const bool doubleClickMet = measured->doubleClick.isOneDoubleClick(kDoubleClickIntervalMs);
    const bool met = latencyMet && doubleClickMet;
    std::printf("%6d %5d %8.2f %8.2f %8.2f %9.0f %9.0f %9.0f %9.0f  %s\n", latency.events,
                latency.lost, latency.p50Ms, latency.p95Ms, latency.maxMs,
                measured->host.cpuPercent, measured->controller.cpuPercent,
                measured->host.peakMemoryKb / 1024.0, measured->controller.peakMemoryKb / 1024.0,
                latencyMet ? "met" : "missed: p50");
    std::printf("double click on the host: %s: %s\n", measured->doubleClick.describe().c_str(),
                doubleClickMet ? "one double click" : "missed: not one double click");
    return met ? 0 : 1;
}
