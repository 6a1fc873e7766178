// Which events the loggers let through: debug builds show debug and above, release builds nothing,
// unless TELMORA_LOG_LEVEL names a level.
#pragma once

#include <spdlog/common.h>

namespace app {

inline constexpr const char* kLogLevelVariable = "TELMORA_LOG_LEVEL";

// The level for a build kind and an optional override ("trace", "debug", "info", "warn",
// "error", "off", any case). A missing, empty or unknown override keeps the build's default.
spdlog::level::level_enum logLevelFor(bool debugBuild, const char* override);

// logLevelFor() for this build and the current TELMORA_LOG_LEVEL.
spdlog::level::level_enum configuredLogLevel();

}  // namespace app
