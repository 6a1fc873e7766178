// Which of the app's log files "上传日志" sends.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace app {

// One file of the log folder as it was when the folder was listed.
struct ListedLogFile {
    QString name;  // the last component of its path
    QString path;
    qint64 size = 0;
};

// The date in a daily log file's name: the name with every ".log" taken out, read as a date.
std::optional<QDate> logFileDate(const QString& fileName);

// A file dated at most 6 whole days before now (counted from local midnight of its date).
bool isRecentLogFile(const QString& fileName, const QDateTime& now);

// The recent files of a listing, in the listing's order.
std::vector<ListedLogFile> recentLogFiles(const std::vector<ListedLogFile>& listing,
                                          const QDateTime& now);

// The files (not folders) of dir, without recursion, in the order the file system gives them,
// each with its size at this moment. Nothing when the folder is missing or cannot be read.
std::optional<std::vector<ListedLogFile>> listLogFolder(const QString& dir);

}  // namespace app
