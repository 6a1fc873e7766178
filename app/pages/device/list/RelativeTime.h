// How long ago a time was, as the device and use-record lists show it: minutes, hours or days
// ago, and the date itself after 30 days.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace app {

// The current local time; tests pass a fixed one.
using NowClock = std::function<QDateTime()>;
NowClock systemClock();

// "N 分钟前" under an hour, "N 小时前" under a day, "N 天前" under 30 days, then the date as
// "MM-dd" (under 365 days) or "yyyy-MM-dd". Every division truncates. A time in the future
// (a clock ahead of ours) counts as now, so no negative age is ever shown; no time or an invalid
// one gives the empty text.
QString relativeTimeText(const std::optional<QDateTime>& time, const QDateTime& now);

// The same for a date-time text as the server writes it; unreadable text gives the empty text.
QString relativeTimeTextOf(const std::optional<std::string>& text, const QDateTime& now);

}  // namespace app
