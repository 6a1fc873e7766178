/*
 * Picks a log level by matching the override against a table of names, and falls back to the build
 * kind fixed at compile time.
 */
#include "app/core/logging/LogLevel.h"

#include <QByteArray>
#include <array>
#include <cstdlib>
#include <utility>

namespace app {

namespace {

#ifdef TM_DEBUG_BUILD
constexpr bool kDebugBuild = true;
#else
constexpr bool kDebugBuild = false;
#endif

constexpr std::array<std::pair<const char*, spdlog::level::level_enum>, 6> kLevelNames{{
    {"trace", spdlog::level::trace},
    {"debug", spdlog::level::debug},
    {"info", spdlog::level::info},
    {"warn", spdlog::level::warn},
    {"error", spdlog::level::err},
    {"off", spdlog::level::off},
}};

}  // namespace

spdlog::level::level_enum logLevelFor(bool debugBuild, const char* override) {
    // An unset variable arrives as null and becomes an empty array, which matches no name; "WARN"
    // is lowered first and so matches "warn".
    const QByteArray name = QByteArray(override).toLower();
    for (const auto& [levelName, level] : kLevelNames) {
        if (name == levelName) {
            return level;
        }
    }
    return debugBuild ? spdlog::level::debug : spdlog::level::off;
}

spdlog::level::level_enum configuredLogLevel() {
    return logLevelFor(kDebugBuild, std::getenv(kLogLevelVariable));
}

}  // namespace app
