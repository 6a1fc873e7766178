/*
 * Checks how the app's loggers are put together and what ends up in the log file. The fixture
 * tests build a logger over a temporary folder with a fixed clock, so the file name is known and
 * its content can be read back. The remaining tests take the shared loggers of the process, which
 * write to the real log folder, and so compare them with the configured level and the current
 * date.
 */
#include <gtest/gtest.h>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/core/logging/AppLog.h"
#include "app/core/logging/DailyFileLogOutput.h"
#include "app/core/logging/LogDirectory.h"
#include "app/core/logging/LogLevel.h"

namespace {

using app::AppLog;
using app::DailyFileLogOutput;

// An app logger over a temporary folder on a fixed day.
class AppLoggerTest : public ::testing::Test {
protected:
    // Folder and time are passed as functions. The folder function captures the fixture, so the
    // logger must not be used after the test object is gone.
    std::shared_ptr<spdlog::logger> makeLogger(spdlog::level::level_enum level) {
        auto file = std::make_shared<DailyFileLogOutput>(
            [this] { return temp_.path(); },
            [] {
                return QDateTime(QDate(2024, 1, 5), QTime(9, 0), Qt::LocalTime).toMSecsSinceEpoch();
            });
        return AppLog::makeAppLogger(file, level);
    }

    // Has to match the day fixed in makeLogger(): 5 January 2024 gives 20240105.log.
    QString filePath() const { return QDir(temp_.path()).filePath("20240105.log"); }

    // The marker keeps a missing file apart from an empty one, which the test for the off level
    // depends on.
    QByteArray content() const {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir temp_;
};

// The order is checked through the sink types: index 0 must be the daily file and index 1 the
// coloured console.
TEST_F(AppLoggerTest, FileFirstThenConsole) {
    auto logger = makeLogger(spdlog::level::debug);
    EXPECT_EQ(logger->name(), "app");
    ASSERT_EQ(logger->sinks().size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<DailyFileLogOutput>(logger->sinks()[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<spdlog::sinks::stdout_color_sink_mt>(logger->sinks()[1]),
              nullptr);
}

TEST_F(AppLoggerTest, DebugLevelWritesLevelAndMessageButNotTrace) {
    auto logger = makeLogger(spdlog::level::debug);
    logger->trace("hidden detail");
    logger->debug("route {} {}", "push", "/home");
    // Read without a flush, so the debug line must already be in the file when the logging call
    // returns.
    const QByteArray text = content();
    // Each line carries the full date: a file is read long after the day it was written.
    const QRegularExpression line(
        R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] \[debug\] route push /home\n$)");
    // The pattern is anchored at both ends and covers the whole file, so a trace line before or
    // after the debug line would make it fail.
    EXPECT_TRUE(line.match(QString::fromUtf8(text)).hasMatch()) << text.toStdString();
}

TEST_F(AppLoggerTest, OffLevelWritesNothingButTheFileExists) {
    auto logger = makeLogger(spdlog::level::off);
    logger->error("not written");
    logger->critical("not written either");
    logger->flush();
    // The file has to be there although no message passed the level.
    EXPECT_TRUE(QFile::exists(filePath()));
    EXPECT_EQ(content(), QByteArray());
}

TEST(AppLogTest, TheAppLoggerWritesTodaysFileInTheLogFolder) {
    // Midnight may pass while the logger is being created, so the file name is taken before and
    // after, and either file is accepted at the end.
    const QString before = app::dailyLogFileName(QDateTime::currentDateTime());
    spdlog::logger& logger = AppLog::logger();
    const QString after = app::dailyLogFileName(QDateTime::currentDateTime());

    // A second call must return the same object, not build another logger on the same file.
    EXPECT_EQ(&logger, &AppLog::logger());
    EXPECT_EQ(logger.name(), "app");
    EXPECT_EQ(logger.level(), app::configuredLogLevel());
    ASSERT_EQ(logger.sinks().size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<DailyFileLogOutput>(logger.sinks()[0]), nullptr);
    const QDir logs(app::logDirectory());
    EXPECT_TRUE(QFile::exists(logs.filePath(before)) || QFile::exists(logs.filePath(after)));
}

TEST(AppLogTest, ViewAndRequestLoggersAreConsoleOnly) {
    struct Case {
        spdlog::logger& logger;
        const char* name;
    };
    const Case cases[] = {{AppLog::viewLogger(), "view"}, {AppLog::requestLogger(), "request"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.logger.name(), c.name);
        EXPECT_EQ(c.logger.level(), app::configuredLogLevel());
        // Exactly one sink, checked below to be the console, means that these loggers write
        // nothing to the daily file.
        ASSERT_EQ(c.logger.sinks().size(), 1u);
        EXPECT_NE(
            std::dynamic_pointer_cast<spdlog::sinks::stdout_color_sink_mt>(c.logger.sinks()[0]),
            nullptr);
    }
}

}  // namespace
