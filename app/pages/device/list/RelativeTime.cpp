/*
 * Turns a time into age text by trying minutes, hours and days in turn, and falls back to a
 * calendar date. A server text is parsed first and then takes the same path.
 */
#include "app/pages/device/list/RelativeTime.h"

#include <algorithm>

#include "app/core/logging/DateParsing.h"

namespace app {

NowClock systemClock() {
    return [] { return QDateTime::currentDateTime(); };
}

QString relativeTimeText(const std::optional<QDateTime>& time, const QDateTime& now) {
    if (!time || !time->isValid() || !now.isValid()) {
        return {};
    }
    constexpr qint64 kMinuteUs = 60'000'000;
    constexpr qint64 kHourUs = 60 * kMinuteUs;
    constexpr qint64 kDayUs = 24 * kHourUs;
    // Differences of epoch times do not depend on either value's time zone. An age of 90 minutes
    // is 5,400,000,000 here: it fails the minutes test (90), then gives 1 in the hours test.
    const qint64 ageUs =
        std::max<qint64>(0, (now.toMSecsSinceEpoch() - time->toMSecsSinceEpoch()) * 1000);
    if (const qint64 minutes = ageUs / kMinuteUs; minutes < 60) {
        return QString::number(minutes) + QStringLiteral(" 分钟前");
    }
    if (const qint64 hours = ageUs / kHourUs; hours < 24) {
        return QString::number(hours) + QStringLiteral(" 小时前");
    }
    const qint64 days = ageUs / kDayUs;
    if (days < 30) {
        return QString::number(days) + QStringLiteral(" 天前");
    }
    // The date shown is the one in the user's time zone, which can differ from the day in the
    // server's text.
    const QDateTime local = time->toLocalTime();
    return local.toString(days >= 365 ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("MM-dd"));
}

QString relativeTimeTextOf(const std::optional<std::string>& text, const QDateTime& now) {
    if (!text) {
        return {};
    }
    return relativeTimeText(tryParseDate(QString::fromStdString(*text)), now);
}

}  // namespace app
