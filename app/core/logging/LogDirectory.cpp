/*
 * Builds the log folder's path and the day's file name; each logDirectory() call creates the
 * folder again if it has gone.
 */
#include "app/core/logging/LogDirectory.h"

#include <QDir>
#include <iostream>

#include "app/core/platform/AppPaths.h"

namespace app {

QString logDirectory() {
    return ensureLogDirectory(documentsDir() + QStringLiteral("/telmora/log"));
}

QString ensureLogDirectory(const QString& path) {
    // mkpath() also returns true for an existing folder, so only failures print.
    if (!QDir().mkpath(path)) {
        std::cout << "createDirectory error" << std::endl;
    }
    return path;
}

QString todayStamp(const QDateTime& now) {
    return now.toLocalTime().date().toString(QStringLiteral("yyyyMMdd"));
}

QString dailyLogFileName(const QDateTime& now) {
    return todayStamp(now) + QStringLiteral(".log");
}

}  // namespace app
