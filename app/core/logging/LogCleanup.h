// Removes the app's log files that are more than seven days old.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace app {

// Looks at every entry of `dir` (not its subfolders) whose name, with every ".log" taken out,
// reads as a date (see tryParseDate). Each such entry gets one console line with its date, `now`
// and the whole days between them; a file more than 7 days old is deleted. Other names are
// skipped without a word, folders are never deleted. Returns the names of the deleted files.
QStringList deleteLogsOfBefore7Day(const QString& dir, const QDateTime& now);

// The same over logDirectory() at the current time.
QStringList deleteLogsOfBefore7Day();

// Whole days from `from` to `to`, the part of a day cut off.
qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to);

}  // namespace app
