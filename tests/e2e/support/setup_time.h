// How long a session took to set up, read off the two programs' logs (one machine, one clock):
// from the controller's "connectPeer" to the later of the two sides' "connected".
#pragma once

#include <QString>
#include <optional>

namespace e2e {

// The time of day in milliseconds of a log line that starts with "[HH:MM:SS.mmm]".
std::optional<qint64> logLineTimeMs(const QString& line);

// The set-up time of the last session the controller started (across midnight included), or
// nothing when either side's log lacks the lines.
std::optional<qint64> sessionSetupMs(const QString& controllerOutput, const QString& hostOutput);

}  // namespace e2e
