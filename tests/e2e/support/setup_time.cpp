/*
 * Parses time stamps out of console output and turns three of them into one duration. Each marker
 * text is looked up by its last stamped line, so in a log with several sessions the latest one is
 * measured; a marker missing from either log gives no result.
 */
#include "tests/e2e/support/setup_time.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace e2e {

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;
const QString kStarted = QStringLiteral("connectPeer");
const QString kConnected = QStringLiteral("========== connected ===========");

// The time of the last line of output that contains text.
std::optional<qint64> lastTimeOf(const QString& output, const QString& text) {
    std::optional<qint64> found;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.contains(text)) {
            // A matching line without a leading stamp is passed over and leaves the earlier find
            // in place.
            if (const std::optional<qint64> time = logLineTimeMs(line)) {
                found = time;
            }
        }
    }
    return found;
}

}  // namespace

std::optional<qint64> logLineTimeMs(const QString& line) {
    static const QRegularExpression stamp(
        QStringLiteral(R"(^\[(\d{2}):(\d{2}):(\d{2})\.(\d{3})\])"));
    const QRegularExpressionMatch match = stamp.match(line);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return ((match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 60 +
            match.captured(3).toLongLong()) *
               1000 +
           match.captured(4).toLongLong();
}

std::optional<qint64> sessionSetupMs(const QString& controllerOutput, const QString& hostOutput) {
    const std::optional<qint64> started = lastTimeOf(controllerOutput, kStarted);
    const std::optional<qint64> controllerConnected = lastTimeOf(controllerOutput, kConnected);
    const std::optional<qint64> hostConnected = lastTimeOf(hostOutput, kConnected);
    if (!started || !controllerConnected || !hostConnected) {
        return std::nullopt;
    }
    // Stamps carry no date, so a day is added before taking the remainder: from 23:59:58.000
    // (86398000) to 00:00:01.500 (1500) gives -86396500 + 86400000 = 3500 ms.
    const auto since = [&](qint64 time) { return (time - *started + kDayMs) % kDayMs; };
    return std::max(since(*controllerConnected), since(*hostConnected));
}

}  // namespace e2e
