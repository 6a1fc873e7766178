// Record times as the service writes them: local time with its UTC offset and milliseconds,
// e.g. "2024-05-30T12:00:00.123+08:00".
#pragma once

#include <QDateTime>
#include <QString>

namespace devserver {

inline QString timestampText(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

inline QString nowTimestamp() {
    return timestampText(QDateTime::currentDateTime());
}

}  // namespace devserver
