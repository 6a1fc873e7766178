// The app's loggers (spdlog). Events pass in debug builds only; a release build prints and writes
// nothing through them. The level can be forced at run time with TELMORA_LOG_LEVEL
// ("trace", "debug", "info", "warn", "error", "off").
#pragma once

#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>
#include <memory>

namespace app {

class AppLog {
public:
    // Console and the day's file "yyyyMMdd.log" in logDirectory(); created at first use.
    static spdlog::logger& logger();
    // Console only: time, level and message.
    static spdlog::logger& viewLogger();
    // Console only, for the REST client's requests and answers (pass bodies through
    // redactedDump() before logging them).
    static spdlog::logger& requestLogger();

    // The "app" logger over the given file output, then a colour console: what logger() builds
    // around the day's file, open for building one over another folder.
    static std::shared_ptr<spdlog::logger> makeAppLogger(std::shared_ptr<spdlog::sinks::sink> file,
                                                         spdlog::level::level_enum level);
};

}  // namespace app
