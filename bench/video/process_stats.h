// CPU use and peak memory of a running process, read from /proc.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bench {

// CPU time in clock ticks from a /proc/<pid>/stat line: user and system time of the process and
// of its children that have ended (utime + stime + cutime + cstime).
std::optional<uint64_t> parseCpuTicks(std::string_view stat);

// A "Name:  123 kB" field of /proc/<pid>/status (VmHWM, VmRSS, ...) in kB.
std::optional<uint64_t> parseStatusKb(std::string_view status, std::string_view field);

// The time a thread has run on a CPU, in nanoseconds: the first field of
// /proc/<pid>/task/<tid>/schedstat ("<run ns> <wait ns> <time slices>"). Unlike the clock ticks
// of stat it is exact, and unlike the wall time it barely grows when other programs load the
// machine.
std::optional<uint64_t> parseSchedstatRunNs(std::string_view schedstat);

// Per cent of one core: 100 = one core busy all the time, 250 = two and a half.
double cpuPercent(uint64_t ticksBefore, uint64_t ticksAfter, long ticksPerSecond,
                  double wallSeconds);

struct ProcessUsage {
    double cpuPercent = 0;
    uint64_t peakMemoryKb = 0;  // VmHWM: the largest resident size the process has had
};

// Samples one process between begin() and end(): its CPU use over that time and its peak memory.
class ProcessSampler {
public:
    using SecondsClock = std::function<double()>;

    explicit ProcessSampler(pid_t pid, std::string procRoot = "/proc",
                            SecondsClock clock = monotonicSeconds);

    // False when the process cannot be read (it has ended, or is not ours).
    bool begin();
    // Nothing when begin() failed or the process can no longer be read.
    std::optional<ProcessUsage> end();

    static double monotonicSeconds();

private:
    std::optional<std::string> readFile(const char* name) const;

    pid_t pid_;
    std::string procRoot_;
    SecondsClock clock_;
    long ticksPerSecond_;
    std::optional<uint64_t> startTicks_;
    double startSeconds_ = 0;
};

}  // namespace bench
