/*
 * Runs real spdlog loggers over the file output, then reads the files in a temporary folder to see
 * which day's file got which line. The output receives its folder and its time through two
 * callbacks that read the fixture's directory_ and now_, so a test steers an output already built
 * by assigning those members. Each event is therefore filed by the value now_ has when it is
 * logged. The last two tests make the folder unusable to see what happens to the event and to the
 * ones after it.
 */
#include <gtest/gtest.h>

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <sstream>

#include "app/core/logging/DailyFileLogOutput.h"

namespace {

using app::DailyFileLogOutput;

// A temporary log folder and a clock the test moves by hand.
class DailyFileLogOutputTest : public ::testing::Test {
protected:
    // The callbacks hold the fixture's this pointer, so the output must not be used once the test
    // object is gone. The "%v" pattern drops time and level, which lets tests compare whole file
    // contents.
    std::shared_ptr<DailyFileLogOutput> makeOutput() {
        auto output = std::make_shared<DailyFileLogOutput>(
            [this] { return directory_; }, [this] { return now_.toMSecsSinceEpoch(); });
        output->set_pattern("%v");
        return output;
    }

    static std::shared_ptr<spdlog::logger> makeLogger(std::shared_ptr<spdlog::sinks::sink> sink) {
        auto logger = std::make_shared<spdlog::logger>("test", std::move(sink));
        logger->set_level(spdlog::level::trace);
        return logger;
    }

    QString pathOf(const QString& name) const { return QDir(directory_).filePath(name); }

    QByteArray contentOf(const QString& name) const {
        QFile file(pathOf(name));
        // The marker keeps a file that cannot be opened apart from an empty one, which yields an
        // empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir temp_;
    // Must stay below temp_: members are initialised in declaration order, and this one reads
    // temp_.
    QString directory_ = temp_.path();
    QDateTime now_{QDate(2024, 1, 5), QTime(12, 0), Qt::LocalTime};
};

TEST_F(DailyFileLogOutputTest, CreatesTheDaysFileBeforeAnyEvent) {
    auto output = makeOutput();
    EXPECT_TRUE(QFile::exists(pathOf("20240105.log")));
    EXPECT_EQ(contentOf("20240105.log"), QByteArray());
}

TEST_F(DailyFileLogOutputTest, LaterLoggersOnTheSameDayAppend) {
    makeLogger(makeOutput())->info("first");
    makeLogger(makeOutput())->info("second");
    EXPECT_EQ(contentOf("20240105.log"), QByteArray("first\nsecond\n"));
}

TEST_F(DailyFileLogOutputTest, KeepsWhatTheFileAlreadyHeld) {
    QFile existing(pathOf("20240105.log"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("from an earlier run\n");
    existing.close();

    auto logger = makeLogger(makeOutput());
    logger->warn("now");
    // The logger is still alive here, so the line has to reach the file without waiting for the
    // output to be closed.
    EXPECT_EQ(contentOf("20240105.log"), QByteArray("from an earlier run\nnow\n"));
}

TEST_F(DailyFileLogOutputTest, MovesToANewFileWhenTheDateChanges) {
    auto logger = makeLogger(makeOutput());
    now_ = QDateTime(QDate(2024, 1, 5), QTime(23, 59, 59), Qt::LocalTime);
    logger->info("late");
    now_ = QDateTime(QDate(2024, 1, 6), QTime(0, 0, 1), Qt::LocalTime);
    logger->info("early");
    logger->info("later");

    EXPECT_EQ(contentOf("20240105.log"), QByteArray("late\n"));
    EXPECT_EQ(contentOf("20240106.log"), QByteArray("early\nlater\n"));
}

TEST_F(DailyFileLogOutputTest, TheDaysBoundsAreLocalMidnights) {
    auto logger = makeLogger(makeOutput());
    const QDate day(2024, 1, 5);
    const struct {
        QDateTime at;
        const char* text;
    } events[] = {
        {QDateTime(day, QTime(0, 0), Qt::LocalTime), "first instant"},
        {QDateTime(day, QTime(23, 59, 59, 999), Qt::LocalTime), "last instant"},
        {QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime), "next day"},
        {QDateTime(day, QTime(23, 0), Qt::LocalTime), "clock set back"},
    };
    // The fourth event goes back from the 6th to 23:00 on the 5th. The output has to return to the
    // earlier file and append, otherwise the first two lines would be lost.
    for (const auto& event : events) {
        now_ = event.at;
        logger->info(event.text);
    }
    EXPECT_EQ(contentOf("20240105.log"),
              QByteArray("first instant\nlast instant\nclock set back\n"));
    EXPECT_EQ(contentOf("20240106.log"), QByteArray("next day\n"));
}

TEST_F(DailyFileLogOutputTest, WritesUtf8) {
    auto logger = makeLogger(makeOutput());
    logger->info("先走这里 ✓");
    EXPECT_EQ(QString::fromUtf8(contentOf("20240105.log")), QStringLiteral("先走这里 ✓\n"));
}

TEST_F(DailyFileLogOutputTest, AFailingFileReportsOneLineAndTheOtherOutputsStillWrite) {
    // A plain file where the folder should be: the day's file cannot be opened.
    QFile blocker(pathOf("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    directory_ = pathOf("blocked");

    std::ostringstream console;
    auto fileOutput = makeOutput();
    auto consoleOutput = std::make_shared<spdlog::sinks::ostream_sink_mt>(console);
    consoleOutput->set_pattern("%v");
    // The failing output comes first in the list, so the console line proves that its failure does
    // not stop the outputs after it.
    auto logger = std::make_shared<spdlog::logger>(
        "test", spdlog::sinks_init_list{fileOutput, consoleOutput});

    ::testing::internal::CaptureStderr();
    // Capture begins after the output was built, so only what this event prints is counted below.
    logger->error("still shown");
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(console.str(), "still shown\n");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("20240105.log"), std::string::npos) << errors;
}

TEST_F(DailyFileLogOutputTest, RetriesTheFileOnTheNextEvent) {
    const QString folder = pathOf("later");
    // This folder does not exist yet, so the first event has nowhere to go.
    directory_ = folder;
    auto logger = makeLogger(makeOutput());
    ::testing::internal::CaptureStderr();
    logger->info("lost");
    ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(QDir().mkpath(folder));
    logger->info("kept");
    QFile file(QDir(folder).filePath("20240105.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An exact match also shows that the lost line is not held back and written once the folder
    // appears.
    EXPECT_EQ(file.readAll(), QByteArray("kept\n"));
}

}  // namespace
