/*
 * Turns the bench's command line into options and its measured figures into verdicts. The figures
 * of several rounds are reduced by medianFigures to one set per side; missedTargets holds the
 * app's set to fixed limits and, through ratio, to the bare pipeline's set. A ratio that cannot be
 * formed counts as a missed target, so a run that measured nothing does not pass. No state is kept
 * between calls.
 */
#include "bench/video/video_bench_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace bench {

// Walks the arguments once from left to right, so a repeated option keeps its last value. *error
// is written only on failure, and the first bad argument ends the parse.
std::optional<VideoBenchOptions> parseVideoBenchArguments(const QStringList& arguments,
                                                          QString* error) {
    VideoBenchOptions options;
    auto fail = [&](const QString& why) -> std::optional<VideoBenchOptions> {
        *error = why;
        return std::nullopt;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        const bool takesValue =
            name == QLatin1String("--seconds") || name == QLatin1String("--only") ||
            name == QLatin1String("--rounds") || name == QLatin1String("--load-jobs");
        if (name == QLatin1String("--load")) {
            options.load = true;
            continue;
        }
        if (!takesValue) {
            return fail(QStringLiteral("unknown option: ") + name);
        }
        if (i + 1 >= arguments.size()) {
            return fail(name + QStringLiteral(" needs a value"));
        }
        // The next argument is taken as it stands, even if it looks like an option: "--only
        // --load" asks for a configuration named "--load" and starts no build. Advancing i keeps
        // the loop from reading the value as a name.
        const QString value = arguments[++i];
        bool ok = false;
        if (name == QLatin1String("--seconds")) {
            options.seconds = value.toDouble(&ok);
            if (!ok || !std::isfinite(options.seconds) || options.seconds <= 0) {
                return fail(QStringLiteral("--seconds needs a time above 0: ") + value);
            }
        } else if (name == QLatin1String("--only")) {
            options.only = value;
        } else if (name == QLatin1String("--rounds")) {
            options.rounds = value.toInt(&ok);
            if (!ok || options.rounds < 1) {
                return fail(QStringLiteral("--rounds needs a count of 1 or more: ") + value);
            }
        } else {
            // Only --load-jobs gets here; another name added to takesValue needs its own branch
            // above, or its value would be read as a job count.
            options.loadJobs = value.toInt(&ok);
            if (!ok || options.loadJobs < 1) {
                return fail(QStringLiteral("--load-jobs needs a count of 1 or more: ") + value);
            }
            // A job count implies the build, so --load need not be given as well.
            options.load = true;
        }
    }
    return options;
}

std::optional<double> ratio(double value, double base) {
    // Negated so that a NaN base is refused too; base <= 0 would let it through.
    if (!(base > 0)) {
        return std::nullopt;
    }
    return value / base;
}

QStringList missedTargets(const VideoConfiguration& configuration, const AppFigures& app,
                          const std::optional<BareFigures>& bare) {
    QStringList missed;
    // At 30 frames/s asked the limit is 0.9 * 30 = 27: 27 passes, 26.9 misses.
    if (app.framesPerSecond < kHeldFrameRate * configuration.fps) {
        missed << QStringLiteral("frame rate");
    }
    if (configuration.p50TargetMs && app.p50Ms > *configuration.p50TargetMs) {
        missed << QStringLiteral("p50");
    }
    const auto p95OfP50 = ratio(app.p95Ms, app.p50Ms);
    // A p50 of 0 gives no ratio and counts as missed. With a p50 of 20 ms, a p95 of 27 ms gives
    // 1.35 and misses the 1.3 limit.
    if (!p95OfP50 || *p95OfP50 > kP95OfP50) {
        missed << QStringLiteral("p95 of p50");
    }
    // The app's own targets are already judged, so their misses are reported along with this one.
    if (!bare) {
        missed << QStringLiteral("bare pipeline");
        return missed;
    }
    const auto p50OfBare = ratio(app.p50Ms, bare->p50Ms);
    if (!p50OfBare || *p50OfBare > kP50OfBare) {
        missed << QStringLiteral("p50 of bare");
    }
    if (configuration.compareControllerCpu) {
        const auto cpuOfBare = ratio(app.controllerCpu, bare->receiverCpu);
        if (!cpuOfBare || *cpuOfBare > kControllerCpuOfBareReceiver) {
            missed << QStringLiteral("controller CPU of bare");
        }
    }
    return missed;
}

namespace {

// Takes a copy because sorting reorders it; the caller's rounds keep their order.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // For 10, 20, 30, 50 middle is 2, so the result is (20 + 30) / 2 = 25; for three values it is
    // values[1].
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The member pointer picks the figure, so one function serves both the app's and the bare
// pipeline's structs.
template <typename Figures>
double medianOf(const std::vector<Figures>& rounds, double Figures::*field) {
    std::vector<double> values;
    values.reserve(rounds.size());
    for (const Figures& round : rounds) {
        values.push_back(round.*field);
    }
    return median(std::move(values));
}

}  // namespace

// Each figure gets its own median, so the result may mix rounds: the p50 of one beside the CPU of
// another. A field missing from this list would stay 0.
AppFigures medianFigures(const std::vector<AppFigures>& rounds) {
    AppFigures figures;
    for (double AppFigures::*field :
         {&AppFigures::framesPerSecond, &AppFigures::p50Ms, &AppFigures::p95Ms,
          &AppFigures::hostCpu, &AppFigures::controllerCpu}) {
        figures.*field = medianOf(rounds, field);
    }
    return figures;
}

BareFigures medianFigures(const std::vector<BareFigures>& rounds) {
    BareFigures figures;
    for (double BareFigures::*field :
         {&BareFigures::framesPerSecond, &BareFigures::p50Ms, &BareFigures::p95Ms,
          &BareFigures::senderCpu, &BareFigures::receiverCpu}) {
        figures.*field = medianOf(rounds, field);
    }
    return figures;
}

std::optional<double> parseLoadAverage(std::string_view loadavg) {
    // "0.52 0.58 0.59 1/467 12345": the first field.
    const size_t end = loadavg.find_first_of(" \t\n");
    // Without a separator end is npos, and substr then takes the whole text.
    const std::string_view first = loadavg.substr(0, end);
    double value = 0;
    const auto result = std::from_chars(first.data(), first.data() + first.size(), value);
    // from_chars stops at the first character it cannot use, so the end pointer is compared as
    // well: "0.52x" is refused instead of being read as 0.52.
    if (first.empty() || result.ec != std::errc() || result.ptr != first.data() + first.size() ||
        value < 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace bench
