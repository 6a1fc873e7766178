/*
 * Puts dated files in a temporary folder, runs the cleanup against a fixed time and checks three
 * results: the names it returns, what is left on disk and the lines it logged. A file's age comes
 * from the date in its name, never from its timestamps, so freshly created files can stand for old
 * ones. The last two tests leave the fixture: one calls the cleanup without arguments on the app's
 * own folder, the other checks the day arithmetic by itself.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/core/logging/AppLog.h"
#include "app/core/logging/LogCleanup.h"
#include "app/core/logging/LogDirectory.h"
#include "tests/support/log_capture.h"

namespace {

using app::deleteLogsOfBefore7Day;

// A temporary log folder cleaned at a fixed "now": 2024-03-20 10:00 local time.
class LogCleanupTest : public ::testing::Test {
protected:
    void createFile(const QString& name) {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("line\n");
    }

    bool exists(const QString& name) const { return QFileInfo::exists(dir_.filePath(name)); }

    // Runs the cleanup and returns the lines it logged, each ended by a newline (through the
    // app's logger, so a release build starts silently).
    std::string clean(QStringList* deleted = nullptr) {
        tmtest::LogCapture log(app::AppLog::logger());
        const QStringList result = deleteLogsOfBefore7Day(dir_.path(), now_);
        if (deleted) {
            *deleted = result;
        }
        std::string output;
        for (const std::string& line : log.messages(spdlog::level::debug)) {
            output += line + "\n";
        }
        return output;
    }

    QTemporaryDir temp_;
    QDir dir_{temp_.path()};
    QDateTime now_{QDate(2024, 3, 20), QTime(10, 0), Qt::LocalTime};
};

// Age is counted in whole days from midnight of the named date, and only more than seven counts as
// old. At 10:00 on the 20th, the 12th gives 8 and is deleted, while the 13th gives 7 and stays
// despite its extra 10 hours.
TEST_F(LogCleanupTest, DeletesFilesMoreThanSevenDaysOld) {
    createFile("20240312.log");  // 8 days and 10 hours
    createFile("20240313.log");  // 7 days and 10 hours
    createFile("20240320.log");  // today
    QStringList deleted;
    clean(&deleted);

    EXPECT_EQ(deleted, QStringList{"20240312.log"});
    EXPECT_FALSE(exists("20240312.log"));
    EXPECT_TRUE(exists("20240313.log"));
    EXPECT_TRUE(exists("20240320.log"));
}

TEST_F(LogCleanupTest, WritesOneLineWithBothDatesAndTheDays) {
    createFile("20240312.log");
    EXPECT_EQ(clean(),
              "deleteLogsOfBefore7Day logDate:2024-03-12 00:00:00.000, "
              "currentDate:2024-03-20 10:00:00.000, difference:8\n");
}

TEST_F(LogCleanupTest, OtherNamesAreSkippedWithoutAWord) {
    createFile("notes.txt");
    createFile("app.log");
    // A year and month without a day do not make a date, so this name is skipped like the others.
    createFile("2024-03.log");
    QStringList deleted;
    EXPECT_EQ(clean(&deleted), "");
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_TRUE(exists("notes.txt"));
    EXPECT_TRUE(exists("app.log"));
}

TEST_F(LogCleanupTest, NamesReadTheSameDateWithOrWithoutLog) {
    createFile("20240312");
    createFile("20240312.log");
    // Repeated endings are all taken off before the date is read, so this name gives 12 March too.
    createFile("20240312.log.log");
    createFile("20240313");
    QStringList deleted;
    const std::string output = clean(&deleted);

    // Sorted so that the check does not depend on the order in which the files were deleted.
    deleted.sort();
    EXPECT_EQ(deleted, (QStringList{"20240312", "20240312.log", "20240312.log.log"}));
    EXPECT_TRUE(exists("20240313"));
    const std::string line =
        "deleteLogsOfBefore7Day logDate:2024-03-12 00:00:00.000, "
        "currentDate:2024-03-20 10:00:00.000, difference:8\n";
    // Only the first three lines are compared, which leaves open what is logged for the kept file
    // of the 13th. It does require the three deleted files to be handled before that one.
    EXPECT_EQ(output.substr(0, 3 * line.size()), line + line + line);
}

TEST_F(LogCleanupTest, ReadsTheExtendedDateForm) {
    createFile("2024-01-05.log");
    createFile("2024-03-15.log");
    QStringList deleted;
    const std::string output = clean(&deleted);

    EXPECT_EQ(deleted, QStringList{"2024-01-05.log"});
    EXPECT_TRUE(exists("2024-03-15.log"));
    EXPECT_NE(output.find("logDate:2024-01-05 00:00:00.000"), std::string::npos) << output;
}

// Both folder names read as dates well over seven days old, so only their being folders can save
// them. The log line checked at the end shows that the date was read and the entry was not just
// skipped.
TEST_F(LogCleanupTest, NeverDeletesAFolder) {
    ASSERT_TRUE(dir_.mkdir("20240101"));
    ASSERT_TRUE(dir_.mkdir("20240102.log"));
    QFile inner(dir_.filePath("20240101/20240101.log"));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();
    QStringList deleted;
    const std::string output = clean(&deleted);

    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_TRUE(exists("20240101"));
    EXPECT_TRUE(exists("20240102.log"));
    // Not recursive: the file inside the folder is left alone too.
    EXPECT_TRUE(exists("20240101/20240101.log"));
    EXPECT_NE(output.find("logDate:2024-01-01"), std::string::npos) << output;
}

// The named date lies ahead of now, so the day count is negative and cannot exceed seven.
TEST_F(LogCleanupTest, DatesAfterNowAreKept) {
    createFile("20240401.log");
    QStringList deleted;
    clean(&deleted);
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_TRUE(exists("20240401.log"));
}

TEST_F(LogCleanupTest, AFolderThatCannotBeListedEndsQuietly) {
    // Filled beforehand so that the empty list at the end must come from the call.
    QStringList deleted = {"unchanged"};
    ::testing::internal::CaptureStdout();
    deleted = deleteLogsOfBefore7Day(dir_.filePath("missing"), now_);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(deleted.isEmpty());
}

// Works in the real log folder with the real clock, so other dated files lying there are subject
// to the same cleanup.
TEST(LogCleanupDefaultTest, CleansTheAppLogFolderAtTheCurrentTime) {
    const QDir logs(app::logDirectory());
    const QString old = logs.filePath("20000101.log");
    const QString today = logs.filePath(app::dailyLogFileName(QDateTime::currentDateTime()));
    for (const QString& path : {old, today}) {
        QFile file(path);
        // Append creates a missing file but keeps the lines of an existing one; plain WriteOnly
        // would empty today's real log.
        ASSERT_TRUE(file.open(QIODevice::Append));
    }
    ::testing::internal::CaptureStdout();
    const QStringList deleted = deleteLogsOfBefore7Day();
    ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE(deleted.contains("20000101.log"));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(today));
}

TEST(WholeDaysBetweenTest, CutsThePartOfADayOff) {
    // UTC has no daylight saving changes, so a day here is exactly 24 hours.
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        QDateTime to;
        qint64 days;
    };
    // The count is cut towards zero, not rounded down: one hour before gives 0 and 25 hours before
    // gives -1. Likewise 86399 seconds is still 0, and one millisecond short of eight days is 7.
    const Case cases[] = {
        {from, 0},
        {from.addSecs(23 * 3600 + 3599), 0},
        {from.addDays(1), 1},
        {from.addDays(8).addMSecs(-1), 7},
        {from.addDays(8), 8},
        {from.addSecs(-3600), 0},
        {from.addSecs(-25 * 3600), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(app::wholeDaysBetween(from, c.to), c.days);
    }
}

}  // namespace
