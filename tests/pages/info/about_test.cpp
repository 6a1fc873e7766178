// The log upload of the about page: which files go, and what the server receives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "app/core/state/AppController.h"
#include "app/pages/about/AboutController.h"
#include "app/pages/about/LogUploadRules.h"
#include "devserver/Fault.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

// Tests how daily log files are chosen by date and how the about page's controller uploads them.
// The rule tests call the selection functions directly with the fixed clock kNow, so their dates
// can be literals. The LogUploadTest cases write files into a temporary folder, run uploadLogs to
// its end, then compare what the server recorded with the notices shown. There the file names are
// derived from the fixture's today, the same moment the controller's clock returns.
const QDateTime kNow(QDate(2024, 3, 10), QTime(9, 30));

TEST(LogUploadRules, TodayAndTheSixDaysBeforeAreSent) {
    struct Case {
        const char* name;
        bool sent;
    };
    // At kNow, 9:30 on 10 March, the file of 4 March is 6 days and 9.5 hours old and still goes,
    // while that of 3 March is 7 days and 9.5 hours old and stays. Names that yield no valid date
    // are refused whatever their ending.
    const Case cases[] = {
        {"20240310.log", true},      // today
        {"20240304.log", true},      // 6 days back
        {"20240303.log", false},     // 7 days back
        {"20240229.log", false},     // 10 days back
        {"2024-03-09.log", true},    // the other date form
        {"20240310.log.log", true},  // every ".log" goes
        {"20240311.log", true},      // a date after today is not old
        {"notes.txt", false},
        {"app.log", false},
        {"20241399.log", false},  // no such date
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::isRecentLogFile(c.name, kNow), c.sent) << c.name;
    }
    // The age counts from local midnight of the file's date: late at night 6 days on it is sent.
    EXPECT_TRUE(app::isRecentLogFile("20240304.log", QDateTime(QDate(2024, 3, 10), QTime(23, 59))));
    // One minute later than the case above, the file of 4 March is exactly seven days old, so the
    // limit itself is already outside.
    EXPECT_FALSE(app::isRecentLogFile("20240304.log", QDateTime(QDate(2024, 3, 11), QTime(0, 0))));
}

TEST(LogUploadRules, TheSelectionKeepsTheListingOrderAndSizes) {
    const std::vector<app::ListedLogFile> listing = {
        {"20240310.log", "/l/20240310.log", 30},
        {"20240201.log", "/l/20240201.log", 10},
        {"notes.txt", "/l/notes.txt", 5},
        {"20240308.log", "/l/20240308.log", 20},
    };
    // Two of the four entries drop out: 20240201 is too old and notes.txt has no date. The
    // survivors keep their relative order, so 20240308 moves from index 3 to index 1.
    const auto recent = app::recentLogFiles(listing, kNow);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].path, "/l/20240310.log");
    EXPECT_EQ(recent[0].size, 30);
    EXPECT_EQ(recent[1].path, "/l/20240308.log");
    EXPECT_EQ(recent[1].size, 20);
}

TEST(LogUploadRules, TheListingHoldsFilesWithTheirSizesOnly) {
    QTemporaryDir dir;
    QFile file(dir.filePath("20240310.log"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    // The file object stays open during the listing, so the five bytes must leave its buffer
    // first; otherwise the size read from disk could still be 0.
    file.flush();
    // The folder carries a well-formed log name, so it can be left out of the listing for its type
    // alone and not for its name.
    ASSERT_TRUE(QDir(dir.path()).mkdir("20240309.log"));
    const auto listed = app::listLogFolder(dir.path());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].name, "20240310.log");
    EXPECT_EQ((*listed)[0].size, 5);
    // A folder that does not exist gives a false result, which a caller can tell apart from a
    // listing with no entries.
    EXPECT_FALSE(app::listLogFolder(dir.filePath("missing")));
}

// Adds a log folder and a controller factory to the API test server. GoogleTest builds a new
// fixture for each test, so no log file carries over from one to the next.
class LogUploadTest : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked
        // here before the server and app are used.
        if (HasFatalFailure()) {
            return;
        }
        signIn();
        startApp([](app::AppServices&) {
            return std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}}};
        });
        logs = dir.filePath("log");
        ASSERT_TRUE(QDir().mkpath(logs));
    }
    // The content is on disk when this returns, because the QFile closes at the end of the scope.
    // A failed open ends only this helper, and the calling test runs on.
    void writeLog(const QString& name, const QByteArray& content) {
        QFile file(QDir(logs).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    std::unique_ptr<app::AboutController> about(const QString& folder) {
        // The clock lambda copies today, so the controller sees one frozen moment, and a later
        // change of the member would not reach it.
        return std::make_unique<app::AboutController>(*appController, *client, notifier, nullptr,
                                                      app::AboutInfo{}, folder,
                                                      [now = today] { return now; });
    }
    QString logs;
    // Read once per test, so the names built from it and the controller's clock agree even if
    // midnight passes while the test runs.
    QDateTime today = QDateTime::currentDateTime();
};

TEST_F(LogUploadTest, OnlyRecentDailyFilesAreSentWholeWithThisDevicesId) {
    app::DeviceRecord device;
    device.connId = "123456789";
    appController->setThisDevice(device);
    const QString todayName = today.date().toString("yyyyMMdd") + ".log";
    const QString yesterdayName = today.date().addDays(-1).toString("yyyyMMdd") + ".log";
    // The explicit length 13 is needed because the text holds a zero byte at index 5; without it
    // the array would end after "today". The zero and the 0xff byte show that content passes as
    // raw bytes, not as text.
    writeLog(todayName, QByteArray("today\0\xff line\n", 13));
    writeLog(yesterdayName, "yesterday\n");
    writeLog(today.date().addDays(-10).toString("yyyyMMdd") + ".log", "old\n");
    writeLog("notes.txt", "not a log\n");
    auto controller = about(logs);
    tmtest::await(controller->uploadLogs());

    const auto uploads = server->state().records.uploads();
    ASSERT_EQ(uploads.size(), 2);
    // Keyed by file name so that the checks don't depend on the order of the uploads.
    std::map<QString, QByteArray> received;
    for (const auto& upload : uploads) {
        EXPECT_EQ(upload.connId, "123456789");
        received[upload.fileName] = upload.content;
    }
    EXPECT_EQ(received[todayName], QByteArray("today\0\xff line\n", 13));
    EXPECT_EQ(received[yesterdayName], "yesterday\n");
    // One notice per answer, with the server's message.
    ASSERT_EQ(snacks->size(), 2);
    EXPECT_EQ(snacks->at(0).at(0).toString(), "提示");
    EXPECT_EQ(snacks->at(0).at(1).toString(), "上传成功");
}

TEST_F(LogUploadTest, WithoutAConnectionIdTheFieldIsEmpty) {
    writeLog(today.date().toString("yyyyMMdd") + ".log", "line\n");
    auto controller = about(logs);
    tmtest::await(controller->uploadLogs());
    const auto uploads = server->state().records.uploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].connId, "");
    const std::string body = requests().back()["body"];
    // The first line break ends the part's header, the second is the blank line, and the third
    // directly follows the empty value. So the field is present in the form and not left out.
    EXPECT_NE(body.find("name=\"connId\"\r\n\r\n\r\n"), std::string::npos);
}

TEST_F(LogUploadTest, NothingToSendSaysSoAndAMissingFolderSaysNothing) {
    writeLog("notes.txt", "x");
    auto controller = about(logs);
    tmtest::await(controller->uploadLogs());
    EXPECT_TRUE(requests().empty());
    ASSERT_EQ(snacks->size(), 1);
    EXPECT_EQ(snacks->at(0).at(1).toString(), "缺少可上传的日志");

    // Both controllers report through the same notifier, so the count staying at 1 below means
    // that the second run added no notice.
    auto missing = about(dir.filePath("no-such-folder"));
    tmtest::await(missing->uploadLogs());
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(snacks->size(), 1);
}

TEST_F(LogUploadTest, AFailedRequestShowsNothingAndTheNextFileStillGoes) {
    writeLog(today.date().toString("yyyyMMdd") + ".log", "a\n");
    writeLog(today.date().addDays(-1).toString("yyyyMMdd") + ".log", "b\n");
    // The last argument limits the fault to one request: two requests go out, one is recorded, and
    // the single notice belongs to the one that got through.
    server->state().faults.set("/base/uploadLogs", *devserver::parseFault("http500"), 1);
    auto controller = about(logs);
    tmtest::await(controller->uploadLogs());
    EXPECT_EQ(requests().size(), 2u);
    EXPECT_EQ(server->state().records.uploads().size(), 1);
    EXPECT_EQ(snacks->size(), 1);
}

}  // namespace
