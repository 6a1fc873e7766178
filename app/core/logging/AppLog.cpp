/*
 * Builds three loggers, each held in a function-local static: the first call creates it and later
 * calls share it. The level is read at that moment, so changing the environment variable
 * afterwards has no effect on a logger already built.
 */
#include "app/core/logging/AppLog.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include "app/core/logging/DailyFileLogOutput.h"
#include "app/core/logging/LogLevel.h"

namespace app {

namespace {

// The file keeps the date on every line: a file may be read long after the day it was written.
constexpr const char* kFilePattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] %v";
// The marks %^ and %$ bound the coloured part, here just the level name.
constexpr const char* kConsolePattern = "[%H:%M:%S.%e] [%^%l%$] %v";

std::shared_ptr<spdlog::sinks::sink> makeConsole() {
    auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
    console->set_pattern(kConsolePattern);
    return console;
}

std::shared_ptr<spdlog::logger> makeConsoleLogger(const char* name) {
    auto logger = std::make_shared<spdlog::logger>(name, makeConsole());
    logger->set_level(configuredLogLevel());
    return logger;
}

}  // namespace

std::shared_ptr<spdlog::logger> AppLog::makeAppLogger(std::shared_ptr<spdlog::sinks::sink> file,
                                                      spdlog::level::level_enum level) {
    // The pattern is set on each output, not on the logger: a logger's set_pattern() would give
    // both outputs the same one.
    file->set_pattern(kFilePattern);
    auto logger = std::make_shared<spdlog::logger>(
        "app", spdlog::sinks_init_list{std::move(file), makeConsole()});
    logger->set_level(level);
    return logger;
}

spdlog::logger& AppLog::logger() {
    // Constructing the file output already opens the day's file, so the first call touches the
    // disk.
    static const std::shared_ptr<spdlog::logger> instance =
        makeAppLogger(std::make_shared<DailyFileLogOutput>(), configuredLogLevel());
    return *instance;
}

spdlog::logger& AppLog::viewLogger() {
    static const std::shared_ptr<spdlog::logger> instance = makeConsoleLogger("view");
    return *instance;
}

spdlog::logger& AppLog::requestLogger() {
    static const std::shared_ptr<spdlog::logger> instance = makeConsoleLogger("request");
    return *instance;
}

}  // namespace app
