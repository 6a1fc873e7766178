// The video bench's rules: its options, and the targets the app's figures are held to, alone and
// beside the bare pipeline's.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

namespace bench {

struct VideoBenchOptions {
    double seconds = 10;  // measured per run
    QString only;         // one configuration by name; empty: all
    int rounds = 1;       // runs of the app and of the bare pipeline per configuration
    bool load = false;    // a build of the project beside the measurement
    int loadJobs = 0;     // its compile jobs; 0: one per core
};

inline constexpr const char* kVideoBenchUsage =
    "usage: tm_video_bench [--seconds S] [--only 1280x720@30] [--rounds N] [--load] "
    "[--load-jobs N]";

// The options from the arguments after the program's name; nothing, with what is wrong in
// *error, for an unknown option, a missing or unusable value.
std::optional<VideoBenchOptions> parseVideoBenchArguments(const QStringList& arguments,
                                                          QString* error);

struct VideoConfiguration {
    const char* name;
    int width;
    int height;
    int fps;
    std::optional<double> p50TargetMs;
    // Whether the controller's CPU is held to the bare receiver's.
    bool compareControllerCpu;
};

// What a run of the app showed: on the controller's screen, and the CPU of each program
// (100 = one core).
struct AppFigures {
    double framesPerSecond = 0;
    double p50Ms = 0;
    double p95Ms = 0;
    double hostCpu = 0;
    double controllerCpu = 0;
};

// What a run of the bare pipeline showed, with the CPU of its two processes.
struct BareFigures {
    double framesPerSecond = 0;
    double p50Ms = 0;
    double p95Ms = 0;
    double senderCpu = 0;
    double receiverCpu = 0;
};

// The frame rate counts as held when at least this part of the frames reach the screen.
inline constexpr double kHeldFrameRate = 0.9;
// The app's p50 at most this many times the bare pipeline's.
inline constexpr double kP50OfBare = 1.25;
// The app's p95 at most this many times its own p50: the delay stays even.
inline constexpr double kP95OfP50 = 1.3;
// The controller's CPU at most this many times the bare receiver's.
inline constexpr double kControllerCpuOfBareReceiver = 3.0;

// value / base; nothing when the base is not above 0.
std::optional<double> ratio(double value, double base);

// The targets the app's figures miss, by name ("frame rate", "p50", "p50 of bare",
// "p95 of p50", "controller CPU of bare"); empty when all are met. Without the bare pipeline's
// figures the targets held to them count as missed ("bare pipeline").
QStringList missedTargets(const VideoConfiguration& configuration, const AppFigures& app,
                          const std::optional<BareFigures>& bare);

// The median of each figure over several rounds (the mean of the two middle values for an even
// count); all 0 for none.
AppFigures medianFigures(const std::vector<AppFigures>& rounds);
BareFigures medianFigures(const std::vector<BareFigures>& rounds);

// The one-minute load average from the text of /proc/loadavg.
std::optional<double> parseLoadAverage(std::string_view loadavg);

}  // namespace bench
