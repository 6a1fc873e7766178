/*
 * Checks where the log folder lies, that it is created on demand, and how a moment becomes the
 * date in a file name. Creation is tried in temporary folders, with standard output captured
 * because that is where a failure is reported.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/core/logging/LogDirectory.h"
#include "app/core/platform/AppPaths.h"

namespace {

TEST(LogDirectoryTest, LivesUnderTheDocumentsFolderAndExists) {
    const QString directory = app::logDirectory();
    EXPECT_EQ(directory, app::documentsDir() + "/telmora/log");
    EXPECT_TRUE(QFileInfo(directory).isDir());
}

TEST(LogDirectoryTest, CreatesMissingParentsQuietly) {
    QTemporaryDir temp;
    const QString path = temp.filePath("a/b/log");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::ensureLogDirectory(path), path);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(LogDirectoryTest, ReportsAFailureAndStillReturnsThePath) {
    QTemporaryDir temp;
    // A plain file takes the name the parent folder needs, so the path below it cannot be created.
    // Since the path is returned all the same, a caller cannot detect the failure from the result.
    QFile blocker(temp.filePath("telmora"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = temp.filePath("telmora/log");

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app::ensureLogDirectory(path), path);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "createDirectory error\n");
}

TEST(LogDirectoryTest, StampIsTheLocalDate) {
    const QDate date(2024, 1, 5);
    EXPECT_EQ(app::todayStamp(QDateTime(date, QTime(0, 0), Qt::LocalTime)), "20240105");
    EXPECT_EQ(app::todayStamp(QDateTime(date, QTime(23, 59, 59, 999), Qt::LocalTime)), "20240105");
    EXPECT_EQ(app::dailyLogFileName(QDateTime(QDate(2023, 12, 31), QTime(8, 0), Qt::LocalTime)),
              "20231231.log");
    // A time given in another zone is named after the local day it falls on.
    const QDateTime utcNoon(date, QTime(12, 0), Qt::UTC);
    // The expected day is computed because it depends on the machine's zone: noon UTC on the 5th
    // is already the 6th at UTC+13.
    EXPECT_EQ(app::todayStamp(utcNoon), utcNoon.toLocalTime().date().toString("yyyyMMdd"));
}

}  // namespace
