/*
 * Turns the text of /proc files into numbers and, from two readings of one process, into a CPU
 * percentage. ProcessSampler::begin() keeps the tick count from stat and the start time; end()
 * reads stat again along with status and passes both counts and the elapsed time to cpuPercent.
 * The parsers work on text alone and return nothing, not zero, when they find no number. begin()
 * has to come first, since end() gives nothing without a starting count.
 */
#include "bench/video/process_stats.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

namespace bench {

std::optional<uint64_t> parseCpuTicks(std::string_view stat) {
    // "pid (comm) state ppid ..." where comm may hold spaces and parentheses: the fields are
    // counted from the last ')'. utime, stime, cutime, cstime are fields 14 to 17.
    const size_t close = stat.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    size_t position = close + 1;
    // Fifteen fields are enough: field 17, the last one summed, is fields[14], so the rest of the
    // line is never split.
    while (position < stat.size() && fields.size() < 15) {
        while (position < stat.size() && stat[position] == ' ') {
            ++position;
        }
        const size_t next = stat.find(' ', position);
        const size_t end = next == std::string_view::npos ? stat.size() : next;
        if (end > position) {
            fields.push_back(stat.substr(position, end - position));
        }
        position = end;
    }
    // fields[0] is the state (field 3), so field n is fields[n - 3].
    if (fields.size() < 15) {
        return std::nullopt;
    }
    uint64_t total = 0;
    for (int field = 14; field <= 17; ++field) {
        const std::string_view text = fields[field - 3];
        int64_t ticks = 0;  // cutime and cstime are signed in the kernel's format
        const auto result = std::from_chars(text.data(), text.data() + text.size(), ticks);
        // The whole field has to be a number: from_chars stops at the first character that does
        // not fit, so "12x" parses as 12 but leaves ptr short of the end.
        if (result.ec != std::errc() || result.ptr != text.data() + text.size() || ticks < 0) {
            return std::nullopt;
        }
        total += uint64_t(ticks);
    }
    return total;
}

std::optional<uint64_t> parseSchedstatRunNs(std::string_view schedstat) {
    const size_t end = schedstat.find(' ');
    // A space must follow the number, so a text of one field alone is refused.
    if (end == 0 || end == std::string_view::npos) {
        return std::nullopt;
    }
    uint64_t ns = 0;
    const auto result = std::from_chars(schedstat.data(), schedstat.data() + end, ns);
    if (result.ec != std::errc() || result.ptr != schedstat.data() + end) {
        return std::nullopt;
    }
    return ns;
}

std::optional<uint64_t> parseStatusKb(std::string_view status, std::string_view field) {
    size_t line = 0;
    while (line < status.size()) {
        // A last line without a newline ends at the text's size, because find then gives npos, the
        // largest size_t.
        const size_t end = std::min(status.find('\n', line), status.size());
        const std::string_view text = status.substr(line, end - line);
        // The colon right after the name keeps a longer name with the same beginning from
        // matching; the strict size test keeps text[field.size()] in range.
        if (text.size() > field.size() && text.substr(0, field.size()) == field &&
            text[field.size()] == ':') {
            size_t digits = field.size() + 1;
            while (digits < text.size() && (text[digits] == ' ' || text[digits] == '\t')) {
                ++digits;
            }
            uint64_t kb = 0;
            const auto result =
                std::from_chars(text.data() + digits, text.data() + text.size(), kb);
            if (result.ec != std::errc() ||
                std::string_view(result.ptr, text.data() + text.size()).find("kB") ==
                    std::string_view::npos) {
                return std::nullopt;
            }
            return kb;
        }
        line = end + 1;
    }
    return std::nullopt;
}

double cpuPercent(uint64_t ticksBefore, uint64_t ticksAfter, long ticksPerSecond,
                  double wallSeconds) {
    if (ticksAfter < ticksBefore || ticksPerSecond <= 0 || wallSeconds <= 0) {
        return 0;
    }
    // 150 ticks at 100 ticks per second are 1.5 s of CPU time; over 2 s of wall time that gives
    // 75.
    return 100.0 * double(ticksAfter - ticksBefore) / double(ticksPerSecond) / wallSeconds;
}

ProcessSampler::ProcessSampler(pid_t pid, std::string procRoot, SecondsClock clock)
    : pid_(pid),
      procRoot_(std::move(procRoot)),
      clock_(std::move(clock)),
      ticksPerSecond_(sysconf(_SC_CLK_TCK)) {}

double ProcessSampler::monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<std::string> ProcessSampler::readFile(const char* name) const {
    std::ifstream file(procRoot_ + "/" + std::to_string(pid_) + "/" + name);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A failed read also clears the count of an earlier begin(), so end() cannot measure from a stale
// start.
bool ProcessSampler::begin() {
    const auto stat = readFile("stat");
    startTicks_ = stat ? parseCpuTicks(*stat) : std::nullopt;
    startSeconds_ = clock_();
    return startTicks_.has_value();
}

std::optional<ProcessUsage> ProcessSampler::end() {
    const auto stat = readFile("stat");
    const auto status = readFile("status");
    const auto ticks = stat ? parseCpuTicks(*stat) : std::nullopt;
    const auto peak = status ? parseStatusKb(*status, "VmHWM") : std::nullopt;
    if (!startTicks_ || !ticks || !peak) {
        return std::nullopt;
    }
    // The start values stay as they are, so a second end() measures from the same begin().
    return ProcessUsage{cpuPercent(*startTicks_, *ticks, ticksPerSecond_, clock_() - startSeconds_),
                        *peak};
}

}  // namespace bench
