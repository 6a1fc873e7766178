// The server's state in its data folder: the next server on the same folder answers exactly as the
// last one did, a reset empties the folder, two folders share nothing, and a folder that cannot
// hold the database stops the start with a reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "devserver/Database.h"
#include "tests/devserver/DevServerTestClient.h"

namespace devserver::test {
namespace {

// Fills a server's data folder through its HTTP endpoints, then destroys the server, starts
// another on the same folder and compares the answers. The fixture's folder member is what links
// the two servers: nothing else carries state over a restart. The later tests run a second server
// on a folder of its own, and start servers on folders prepared to be unusable, where start() must
// return false with a reason.
const QString kPhone = QStringLiteral("13800000041");
const QString kPassword = QStringLiteral("pw-41");
const QString kStartPhone = QStringLiteral("13800000042");
const QString kStartPassword = QStringLiteral("start-pw");
// Registering again with this same uuid must lead back to the same device record, so the tests
// compare records from before and after a restart by it.
const std::string kUuid = "7f0c4f4e-2a47-4c0e-9c55-4d1d7c1f0a41";

class Persistence : public DevServerTest {
protected:
    // The start account is listed on a restart as well, when the folder already holds it; the
    // tests rely on that to show that a stored account wins over the option.
    void adjustOptions(DevServerOptions& options) override {
        options.dataDir = folder.path();
        options.startAccounts = {{kStartPhone, kStartPassword}};
    }

    // The old server is destroyed before the new one starts, so that two servers never hold the
    // same folder at once. Clearing the log lines lets a later check see just what the new start
    // logged.
    void restart() {
        server.reset();
        logLines.clear();
        startServer();
    }

    // This test's device, registering (again) by its uuid.
    Answer registerDevice(const QString& token) {
        return api("POST", QStringLiteral("/base/createDeviceByApp"),
                   Json{{"uuid", kUuid}, {"name", "desk"}, {"isPhysicalDevice", true}}, token);
    }

    // Everything a client can read back about the account and its reports, as answered.
    std::vector<std::string> readBack(const QString& token) {
        // The order counts: the five endpoints fill indexes 0 to 4, feedback is 5 and uploads are
        // 6, and the restart test looks into 0, 1 and 5 by number.
        std::vector<std::string> answers;
        for (const char* endpoint :
             {"/user/getUserInfo", "/myDevice/getMyDeviceListByApp",
              "/useRecord/getMyUseRecordList?page=1&pageSize=10",
              "/myDevice/findMyDeviceByApp?ID=1", "/base/checkAppVersion?versionCode=201"}) {
            // Kept as raw text rather than parsed, so a change in the order or spelling of the
            // fields would show too.
            answers.push_back(apiNoBody("GET", QLatin1String(endpoint), token).body.toStdString());
        }
        for (const char* path : {"/__test/feedback", "/__test/uploads"}) {
            answers.push_back(hook("GET", QLatin1String(path)).dump());
        }
        return answers;
    }

    Answer uploadLog(const QString& token, const QByteArray& content) {
        // The CRLF after the content belongs to the closing boundary line and is not part of the
        // uploaded file. Joining with a QByteArray keeps NUL bytes inside the content.
        const QByteArray body =
            "--b0undary\r\nContent-Disposition: form-data; name=\"connId\"\r\n\r\n123456789\r\n"
            "--b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.log\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            content + "\r\n--b0undary--\r\n";
        return send("POST", QStringLiteral("/api/base/uploadLogs"), body,
                    "multipart/form-data; boundary=b0undary", token);
    }

    // Registers an account with a device, an entry, a use record, feedback, a log and an offer.
    QString fillEverything() {
        // The calls build on each other: the token is needed by the later requests, and the
        // device's connId goes into the device entry and the use record. The checks are EXPECTs
        // because a function that returns a value cannot use ASSERT.
        const QString token = registerAccount(kPhone, kPassword);
        // Success is 200 for this endpoint, while the other calls here answer 0. The "%20" must
        // arrive as a space, since the restart test searches for "Desk A".
        EXPECT_EQ(
            apiNoBody("GET", QStringLiteral("account/changeUserInfo?newNikeName=Desk%20A"), token)
                .code(),
            200);
        const Answer device = registerDevice(token);
        EXPECT_EQ(device.code(), 0) << device.body.data();
        const Json& record = device.json["data"];
        EXPECT_EQ(
            api("POST", QStringLiteral("/myDevice/createMyDeviceByApp"),
                Json{{"deviceUUID", kUuid}, {"role", "calling"}, {"connId", record["connId"]}},
                token)
                .code(),
            0);
        EXPECT_EQ(api("POST", QStringLiteral("/useRecord/createMyUseRecord"),
                      Json{{"fromConnId", record["connId"]},
                           {"toConnId", "987654321"},
                           {"module", "remote"},
                           {"note", nullptr},
                           {"status", 1}},
                      token)
                      .code(),
                  0);
        // The quote and the SQL in the text must be stored as plain content. If they reached the
        // database as part of a statement, the feedback would not read back as sent.
        EXPECT_EQ(api("POST", QStringLiteral("/base/createFeedbackByApp"),
                      Json{{"content", "画面卡顿'); DROP TABLE accounts; --"},
                           {"email", ""},
                           {"phone", toStd(kPhone)}},
                      token)
                      .code(),
                  0);
        // The length is given because a constructor without it would stop at the first NUL, after
        // "log". The 16 bytes are 3 letters, the inner NUL, the 10 characters "with a nul", the
        // byte 0xFF and the literal's own closing NUL.
        EXPECT_EQ(uploadLog(token, QByteArray("log\0with a nul\xff", 16)).code(), 0);
        // Version 300 is above the 201 that readBack asks with, so its version answer contains an
        // offer that a restart could lose.
        hook("POST", QStringLiteral("/__test/upgradeVersion"),
             Json{{"versionCode", "300"}, {"isForce", true}});
        return token;
    }

    QTemporaryDir folder;
};

TEST_F(Persistence, TheNextServerOnTheFolderAnswersAsTheLastOneDid) {
    const QString token = fillEverything();
    const Json device = registerDevice(token).json["data"];
    const std::vector<std::string> before = readBack(token);
    // Five endpoints and two test hooks make 7. The checks that follow make sure the answers hold
    // real data: two equally empty answers would also compare as equal after the restart.
    ASSERT_EQ(before.size(), 7u);
    ASSERT_NE(before[0].find("Desk A"), std::string::npos) << before[0];
    ASSERT_NE(before[1].find(kUuid), std::string::npos) << before[1];
    ASSERT_NE(before[5].find("DROP TABLE"), std::string::npos) << before[5];

    restart();
    // The token from before the restart is used again without signing in, so sign-in tokens have
    // to be stored as well.
    EXPECT_EQ(readBack(token), before) << "the token, account, entry, record, feedback, upload or "
                                          "offer changed";
    // The device keeps its record: same ID, device ID and password.
    const Json again = registerDevice(QString()).json["data"];
    // The second registration came with an empty token, so the record had to be found by the uuid
    // and not through the account.
    for (const char* key : {"ID", "connId", "connPwd", "uid", "isPhysicalDevice", "CreatedAt"}) {
        EXPECT_EQ(again[key], device[key]) << key;
    }
    EXPECT_FALSE(signIn(kPhone, kPassword).isEmpty());
    // New rows follow the old ones: an ID is never handed out twice.
    const QString later = registerAccount(QStringLiteral("13800000043"), kPassword);
    const Answer info = apiNoBody("GET", QStringLiteral("/user/getUserInfo"), later);
    // The start account has ID 1 and the account of kPhone ID 2, so the next one gets 3. A counter
    // that began anew would give an ID already in use.
    EXPECT_EQ(info.json["data"]["userInfo"]["ID"], 3) << info.body.data();
}

TEST_F(Persistence, AChangedStartAccountKeepsItsPasswordAcrossARestart) {
    const QString token = signIn(kStartPhone, kStartPassword);
    // The options still name the old password at the next start. Creating the start account again
    // from them would undo this change.
    ASSERT_EQ(api("POST", QStringLiteral("/user/changePassword"),
                  Json{{"username", toStd(kStartPhone)},
                       {"password", toStd(kStartPassword)},
                       {"newPassword", "changed-pw"}},
                  token)
                  .code(),
              0);
    restart();
    EXPECT_FALSE(signIn(kStartPhone, QStringLiteral("changed-pw")).isEmpty());
    // Finding the start account already in the folder is the normal case on a restart and must not
    // be logged as a failed creation.
    EXPECT_FALSE(logLines.join('\n').contains(QStringLiteral("not created")))
        << logLines.join('\n').toStdString();
}

TEST_F(Persistence, ResetEmptiesTheFolderAndRecreatesTheStartAccounts) {
    const QString token = fillEverything();
    ASSERT_EQ(hook("POST", QStringLiteral("/__test/reset"))["reset"], true);
    // Reading after a restart shows that the folder itself was emptied, not just the state the
    // running server held in memory.
    restart();
    EXPECT_EQ(apiNoBody("GET", QStringLiteral("/user/getUserInfo"), token).code(), 7);
    EXPECT_EQ(hook("GET", QStringLiteral("/__test/feedback")), Json::array());
    EXPECT_EQ(hook("GET", QStringLiteral("/__test/uploads")), Json::array());
    // The offer of version 300 would still be answered to 201 if it had outlived the reset; an
    // empty object means that no offer is left.
    EXPECT_EQ(
        apiNoBody("GET", QStringLiteral("/base/checkAppVersion?versionCode=201")).json["data"],
        Json::object());
    // IDs start over as on a first start; the start account is there again.
    EXPECT_EQ(registerDevice(QString()).json["data"]["ID"], 1);
    const QString start = signIn(kStartPhone, kStartPassword);
    EXPECT_EQ(
        apiNoBody("GET", QStringLiteral("/user/getUserInfo"), start).json["data"]["userInfo"]["ID"],
        1);
}

TEST_F(Persistence, ServersOnTwoFoldersShareNothing) {
    const QString token = registerAccount(kPhone, kPassword);
    const Json device = registerDevice(token).json["data"];

    QTemporaryDir otherFolder;
    DevServerOptions options;
    // Port 0 lets the system pick a free port, so this server can run beside the fixture's.
    options.port = 0;
    options.dataDir = otherFolder.path();
    options.log = [](const QString&) {};
    DevServer other(options);
    QString error;
    ASSERT_TRUE(other.start(&error)) << error.toStdString();
    EXPECT_FALSE(other.state().accounts.hasAccount(kPhone));
    EXPECT_FALSE(other.state().accounts.accountForToken(token));
    // Called on the state directly, without HTTP. The uuid is already known to the first server,
    // yet the ID is 1 here, as for a first device: neither records nor counters cross over.
    const Json elsewhere = other.state().devices.registerDevice(0, Json{{"uuid", kUuid}})["data"];
    EXPECT_EQ(elsewhere["ID"], 1);
    EXPECT_NE(elsewhere["connPwd"], nullptr);
    // Registering there changed nothing here.
    EXPECT_TRUE(server->state().accounts.hasAccount(kPhone));
    EXPECT_EQ(registerDevice(token).json["data"]["connPwd"], device["connPwd"]);
    EXPECT_TRUE(QFile::exists(otherFolder.filePath(QLatin1String(Database::kFileName))));
}

// A data folder the server cannot use: start() fails with a reason that names it.
struct UnusableFolder {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Gets the test's own temporary folder and must leave it ready before it returns, because the
    // server is started right after.
    std::function<QString(const QTemporaryDir&)> prepare;  // returns the --data-dir to use
    // A part of the expected error text, compared without regard to case.
    const char* reason;
};

class UnusableFolders : public ::testing::TestWithParam<UnusableFolder> {};

// Returns the path so that a case can use the call as its result. The file is closed when the
// QFile goes out of scope, so the content is on disk before the server looks at it.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    return path;
}

TEST_P(UnusableFolders, StopTheStartWithAReason) {
    QTemporaryDir scratch;
    const QString dataDir = GetParam().prepare(scratch);
    DevServerOptions options;
    options.port = 0;
    options.dataDir = dataDir;
    options.log = [](const QString&) {};
    DevServer server(options);
    QString error;
    EXPECT_FALSE(server.start(&error));
    // The message has to repeat the path as it was given, so that whoever started the server can
    // tell which folder is meant.
    EXPECT_TRUE(error.contains(dataDir)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().reason), Qt::CaseInsensitive))
        << error.toStdString();
    EXPECT_EQ(server.port(), 0) << "listening without its state";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableFolders,
    ::testing::Values(
        UnusableFolder{"aFileInstead",
                       [](const QTemporaryDir& scratch) {
                           return writeFile(scratch.filePath(QStringLiteral("plain")), "text");
                       },
                       "not a folder"},
        UnusableFolder{"underAFile",
                       [](const QTemporaryDir& scratch) {
                           // The parent of this path is a plain file, so the folder cannot be
                           // made, whatever rights the user has.
                           return writeFile(scratch.filePath(QStringLiteral("plain")), "text") +
                                  QStringLiteral("/data");
                       },
                       "cannot be created"},
        UnusableFolder{"notADatabase",
                       [](const QTemporaryDir& scratch) {
                           // The folder is usable and the file has the right name, but 4096 times
                           // "x" does not begin with the SQLite header, so the trouble first shows
                           // when the database is read.
                           writeFile(scratch.filePath(QLatin1String(Database::kFileName)),
                                     QByteArray(4096, 'x'));
                           return scratch.path();
                       },
                       "not a database"},
        UnusableFolder{"fromANewerServer",
                       [](const QTemporaryDir& scratch) {
                           QString error;
                           // Opening creates a real database, and raising its user_version by one
                           // makes it look written by a later schema. The database object is
                           // destroyed when the function returns, which closes the file before the
                           // server opens it.
                           auto database = Database::open(
                               scratch.path(), [](const QString&) {}, &error);
                           EXPECT_TRUE(database) << error.toStdString();
                           if (database) {
                               database->exec(QStringLiteral("PRAGMA user_version = %1")
                                                  .arg(Database::kSchemaVersion + 1));
                           }
                           return scratch.path();
                       },
                       "newer devserver"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace devserver::test
