#include "app/core/logging/DateParsing.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace app {

namespace {

// Group numbers of the pattern below.
enum Group {
    kYear = 1,
    kMonth = 3,
    kDay = 4,
    kHour = 5,
    kMinute = 7,
    kSecond = 8,
    kFraction = 9,
    kZone = 10
};

// The back references keep each part in one form: "2024-0105" and "13:2700" are refused.
const QRegularExpression& isoPattern() {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})(-?)(\d{2})\2(\d{2}))"
        R"((?:[T ](\d{2})(:?)(\d{2})(?:\6(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    return pattern;
}

int number(const QRegularExpressionMatch& match, int group) {
    return match.captured(group).toInt();
}

// The first three digits of a decimal fraction of a second, as milliseconds.
int milliseconds(const QString& fraction) {
    return fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
}

// "Z", "+08", "+0800" or "+08:00" as seconds east of UTC; nothing for an impossible offset.
std::optional<int> offsetSeconds(const QString& zone) {
    if (zone == QLatin1String("Z")) {
        return 0;
    }
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
    if (hours > 23 || minutes > 59) {
        return std::nullopt;
    }
    const int seconds = hours * 3600 + minutes * 60;
    return zone.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

QTime timeOfDay(const QRegularExpressionMatch& match) {
    if (!match.hasCaptured(kHour)) {
        return QTime(0, 0);
    }
    return QTime(number(match, kHour), number(match, kMinute), number(match, kSecond),
                 milliseconds(match.captured(kFraction)));
}

}  // namespace

std::optional<QDateTime> tryParseDate(const QString& text) {
    const QRegularExpressionMatch match = isoPattern().match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(number(match, kYear), number(match, kMonth), number(match, kDay));
    const QTime time = timeOfDay(match);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    if (!match.hasCaptured(kZone)) {
        return QDateTime(date, time, Qt::LocalTime);
    }
    const auto offset = offsetSeconds(match.captured(kZone));
    if (!offset) {
        return std::nullopt;
    }
    // An offset beyond what any zone uses (over 14 hours) gives an invalid zone and is refused.
    const QDateTime zoned(date, time, QTimeZone(*offset));
    if (!zoned.isValid()) {
        return std::nullopt;
    }
    return zoned.toLocalTime();
}

}  // namespace app
