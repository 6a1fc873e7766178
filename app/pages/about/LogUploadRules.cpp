/*
 * Decides which log files are uploaded, going by the date in the file name and not by the file's
 * timestamps. listLogFolder() takes the snapshot and recentLogFiles() filters it without touching
 * the disk again.
 */
#include "app/pages/about/LogUploadRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "app/core/logging/DateParsing.h"
#include "app/core/logging/LogCleanup.h"

namespace app {

std::optional<QDate> logFileDate(const QString& fileName) {
    QString stem = fileName;
    // "2024-05-01.log" leaves "2024-05-01" to be parsed; a name that does not parse is never
    // recent.
    stem.remove(QStringLiteral(".log"));
    const std::optional<QDateTime> parsed = tryParseDate(stem);
    if (!parsed) {
        return std::nullopt;
    }
    return parsed->date();
}

bool isRecentLogFile(const QString& fileName, const QDateTime& now) {
    const std::optional<QDate> date = logFileDate(fileName);
    if (!date) {
        return false;
    }
    // At 15:00 on 10 May, a file of 4 May is 6 days and 15 hours old, which counts as 6 and
    // passes; one of 3 May counts as 7 and does not.
    return wholeDaysBetween(QDateTime(*date, QTime(0, 0)), now) <= 6;
}

std::vector<ListedLogFile> recentLogFiles(const std::vector<ListedLogFile>& listing,
                                          const QDateTime& now) {
    std::vector<ListedLogFile> recent;
    for (const ListedLogFile& file : listing) {
        if (isRecentLogFile(file.name, now)) {
            recent.push_back(file);
        }
    }
    return recent;
}

std::optional<std::vector<ListedLogFile>> listLogFolder(const QString& dir) {
    const QFileInfo folder(dir);
    // Kept apart from an empty list, because the caller tells the user about an empty folder but
    // not about an unreadable one.
    if (!folder.isDir() || !folder.isReadable()) {
        return std::nullopt;
    }
    std::vector<ListedLogFile> files;
    QDirIterator entries(dir, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        files.push_back({info.fileName(), info.filePath(), info.size()});
    }
    return files;
}

}  // namespace app
