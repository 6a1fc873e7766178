// Where the day's log files live and how they are named.
#pragma once

#include <QDateTime>
#include <QString>

namespace app {

// <documents>/telmora/log, created (with missing parents) when absent.
QString logDirectory();

// Creates the folder when absent. On failure writes "createDirectory error" to the console and
// still returns the path: the caller's open then fails and reports on its own.
QString ensureLogDirectory(const QString& path);

// The local date of `now` as "yyyyMMdd": the name of that day's log file without ".log".
QString todayStamp(const QDateTime& now);

// "yyyyMMdd.log" for the local date of `now`.
QString dailyLogFileName(const QDateTime& now);

}  // namespace app
