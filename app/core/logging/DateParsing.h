// Reading the ISO-8601 dates found in log file names and server texts.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace app {

// Reads "20240105" or "2024-01-05", optionally followed by a time of day after "T" or a blank
// ("T13:27", "T13:27:00", " 13:27:00.123", "T132700") and then by "Z" or an offset ("+08:00",
// "-0530", "+08"). A time with a zone is converted to local time; without one it is read as local
// time (a date alone is local midnight). Nothing for any other text or for an impossible date.
std::optional<QDateTime> tryParseDate(const QString& text);

}  // namespace app
