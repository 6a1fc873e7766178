#include "app/core/logging/LogCleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/core/logging/AppLog.h"
#include "app/core/logging/DateParsing.h"
#include "app/core/logging/LogDirectory.h"

namespace app {

namespace {

constexpr qint64 kMaxAgeDays = 7;
constexpr qint64 kMillisecondsPerDay = 24LL * 60 * 60 * 1000;

QString fullLocalText(const QDateTime& value) {
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// A debug line: a release build starts without a word unless its log level is raised.
void reportAge(const QDateTime& logDate, const QDateTime& now, qint64 days) {
    AppLog::logger().debug("deleteLogsOfBefore7Day logDate:{}, currentDate:{}, difference:{}",
                           fullLocalText(logDate).toStdString(), fullLocalText(now).toStdString(),
                           days);
}

// True when the entry was a file old enough and is now gone.
bool deleteWhenTooOld(const QFileInfo& entry, const QDateTime& now) {
    const auto logDate = tryParseDate(entry.fileName().remove(QStringLiteral(".log")));
    if (!logDate) {
        return false;
    }
    const qint64 days = wholeDaysBetween(*logDate, now);
    reportAge(*logDate, now, days);
    if (days <= kMaxAgeDays || entry.isDir()) {
        return false;
    }
    return QFile::remove(entry.filePath());
}

}  // namespace

qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to) {
    // Integer division cuts the fraction toward zero, for dates after `to` as well.
    return from.msecsTo(to) / kMillisecondsPerDay;
}

QStringList deleteLogsOfBefore7Day(const QString& dir, const QDateTime& now) {
    QStringList deleted;
    // A folder that cannot be listed yields no entries: the cleanup then just ends.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (deleteWhenTooOld(entry, now)) {
            deleted.append(entry.fileName());
        }
    }
    return deleted;
}

QStringList deleteLogsOfBefore7Day() {
    return deleteLogsOfBefore7Day(logDirectory(), QDateTime::currentDateTime());
}

}  // namespace app
