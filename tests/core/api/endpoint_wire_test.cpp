// What each endpoint operation puts on the wire, as the account server records it.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "app/core/api/Endpoints.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using tmtest::await;

// One row of the table: send makes a single call and waits for it, and the other fields are what
// the server must have recorded. Query values are strings even for numbers, so page 1 is expected
// as "1".
struct WireCase {
    const char* name;
    std::function<void(app::ApiClient&)> send;
    const char* method;
    const char* path;
    Json query;        // expected query items
    // Compared as text and not as parsed JSON, so a changed key order, an added space or a
    // left-out null fails the row.
    const char* body;  // exact body text; nullptr: none
    // False means the x-token header must be absent; one sent with an empty value fails too.
    bool withToken;
};

app::DeviceRecord sampleDevice() {
    app::DeviceRecord device;
    device.uuid = "uuid-1";
    device.connId = "123456789";
    device.connPwd = "321";
    device.cryptConnPwd = "$2a$10$hash";
    device.name = "书房电脑";
    device.hostName = "study";
    device.platform = "linux";
    device.status = 1;
    return device;
}

// The body expected of both createDevice and updateDevice for sampleDevice(). Unset fields stay in
// it as null, and status is a number, not a string. A field added to the device's JSON has to be
// added here at its exact place.
const char* kDeviceBody =
    R"({"ID":null,"uuid":"uuid-1","CreatedAt":null,"UpdatedAt":null,"connId":"123456789",)"
    R"("connPwd":"321","connPwdOnce":null,"cryptConnPwd":"$2a$10$hash","uid":null,)"
    R"("name":"书房电脑","home":null,"hostName":"study","platform":"linux",)"
    R"("systemVersion":null,"brand":null,"fingerprint":null,"isPhysicalDevice":null,)"
    R"("lastConnectAt":null,"status":1})";

// Waits for the call to end and drops its answer. A row is judged by the recorded request alone,
// so the server may refuse the made-up captcha and SMS ids without failing it.
template <typename Task>
void run(Task&& task) {
    await(std::forward<Task>(task));
}

// The table of calls. Each name becomes part of a test name, so it must be unique and made of
// letters, digits or underscores. The arguments within a call differ from each other, so two
// swapped ones show up in the expected body or query.
std::vector<WireCase> wireCases() {
    using namespace app::api;
    // "{}" and nullptr are different expectations: Captcha has no arguments but still sends an
    // empty JSON object, while UserInfo sends no body at all. The method does not decide it, since
    // DeviceList is a GET that carries "{}".
    return {
        {"Captcha", [](auto& c) { run(captcha(c)); }, "POST", "/api/base/captcha", Json::object(),
         "{}", true},
        {"Login", [](auto& c) { run(login(c, "13800000001", "pw", "123456", "cid")); }, "POST",
         "/api/base/login", Json::object(),
         R"({"username":"13800000001","password":"pw","captcha":"123456","captchaId":"cid"})",
         true},
        {"Register", [](auto& c) { run(registerAccount(c, "13800000001", "pw", "654321", "sid")); },
         "POST", "/api/register", Json::object(),
         R"({"username":"13800000001","password":"pw","smsCode":"654321","smsCodeId":"sid"})",
         true},
        {"ForgetPassword",
         [](auto& c) { run(forgetPassword(c, "13800000001", "pw", "654321", "sid")); }, "POST",
         "/api/register/forgetPassword", Json::object(),
         R"({"username":"13800000001","password":"pw","smsCode":"654321","smsCodeId":"sid"})",
         true},
        {"SmsCode", [](auto& c) { run(getSmsCodeId(c, "13800000001", "86")); }, "POST",
         "/api/register/getSmsCodeId", Json::object(),
         R"({"username":"13800000001","areaCode":"86"})", true},
        {"AppRegister", [](auto& c) { run(appRegister(c, "13800000000", "pw", "86")); }, "POST",
         "/api/app/login/appRegister", Json::object(),
         R"({"account":"13800000000","password":"pw","areaCode":"86"})", false},
        {"UserInfo", [](auto& c) { run(getUserInfo(c)); }, "GET", "/api/user/getUserInfo",
         Json::object(), nullptr, true},
        {"ChangePassword", [](auto& c) { run(changePassword(c, "13800000000", "old", "new")); },
         "POST", "/api/user/changePassword", Json::object(),
         R"({"username":"13800000000","password":"old","newPassword":"new"})", true},
        {"ChangeNickname", [](auto& c) { run(changeNickname(c, "老 王&1")); }, "GET",
         "/api/account/changeUserInfo", Json{{"newNikeName", "老 王&1"}}, nullptr, true},
        {"DeleteUser", [](auto& c) { run(deleteUser(c)); }, "DELETE", "/api/user/deleteUserByApp",
         Json::object(), "{}", true},
        {"CheckVersion",
         [](auto& c) {
             // The version code is passed and expected as the text "201". These values travel in
             // the query, so the row expects no body.
             run(checkAppVersion(c, "telmora_remote", "com.telmora", "2.0.1", "201", "linux"));
         },
         "GET", "/api/base/checkAppVersion",
         Json{{"appName", "telmora_remote"},
              {"packageName", "com.telmora"},
              {"versionName", "2.0.1"},
              {"versionCode", "201"},
              {"os", "linux"}},
         nullptr, true},
        {"Policy", [](auto& c) { run(getPolicy(c)); }, "GET", "/api/base/GetPolicy", Json::object(),
         nullptr, true},
        {"Questions", [](auto& c) { run(getCommonQuestions(c)); }, "GET",
         "/api/base/GetCommonQuestions", Json::object(), nullptr, true},
        {"Feedback", [](auto& c) { run(createFeedback(c, "很好用", "a@b.c", "13800000000")); },
         "POST", "/api/base/createFeedbackByApp", Json::object(),
         R"({"content":"很好用","email":"a@b.c","phone":"13800000000"})", true},
        {"CreateDevice", [](auto& c) { run(createDevice(c, sampleDevice())); }, "POST",
         "/api/base/createDeviceByApp", Json::object(), kDeviceBody, true},
        {"UpdateDevice", [](auto& c) { run(updateDevice(c, sampleDevice())); }, "PUT",
         "/api/base/updateDeviceByApp", Json::object(), kDeviceBody, true},
        {"DeviceList", [](auto& c) { run(getMyDeviceList(c)); }, "GET",
         "/api/myDevice/getMyDeviceListByApp", Json::object(), "{}", true},
        {"CreateMyDevice", [](auto& c) { run(createMyDevice(c, sampleDevice(), "calling")); },
         "POST", "/api/myDevice/createMyDeviceByApp", Json::object(),
         R"({"ID":null,"CreatedAt":null,"UpdatedAt":null,"uid":null,"deviceUUID":"uuid-1",)"
         R"("role":"calling","connId":"123456789","connPwd":"321","cryptConnPwd":"$2a$10$hash",)"
         R"("name":"书房电脑","lastConnAt":null,"connTimes":null})",
         true},
        {"UpdateMyDevice", [](auto& c) { run(updateMyDevice(c, 12, "客厅", "$2a$10$x")); }, "PUT",
         "/api/myDevice/updateMyDeviceByApp", Json::object(),
         R"({"ID":12,"name":"客厅","cryptConnPwd":"$2a$10$x"})", true},
        {"DeleteMyDevice", [](auto& c) { run(deleteMyDevice(c, 12)); }, "DELETE",
         "/api/myDevice/deleteMyDeviceByApp", Json::object(), R"({"ID":12})", true},
        {"FindMyDevice", [](auto& c) { run(findMyDevice(c, 12)); }, "GET",
         "/api/myDevice/findMyDeviceByApp", Json{{"ID", "12"}}, nullptr, true},
        {"CreateUseRecord",
         [](auto& c) {
             // Three fields are set, and the expected body lists the others, note and status among
             // them, as null.
             app::UseRecord record;
             record.fromConnId = "111111111";
             record.toConnId = "222222222";
             record.module = "远程控制";
             run(createUseRecord(c, record));
         },
         "POST", "/api/useRecord/createMyUseRecord", Json::object(),
         R"({"ID":null,"CreatedAt":null,"UpdatedAt":null,"uid":null,"fromConnId":"111111111",)"
         R"("toConnId":"222222222","module":"远程控制","note":null,"status":null})",
         true},
        {"UseRecordList", [](auto& c) { run(getUseRecordList(c)); }, "GET",
         "/api/useRecord/getMyUseRecordList", Json{{"page", "1"}, {"pageSize", "10"}}, nullptr,
         true},
    };
}

// GoogleTest makes a new fixture for each row, so each has its own server, preferences and login,
// and no row can see another's requests.
class EndpointWire : public tmtest::ApiTestServer,
                     public ::testing::WithParamInterface<WireCase> {};

TEST_P(EndpointWire, SendsExactlyThis) {
    // Signing in comes first for the rows without a token as well: AppRegister then proves that
    // the client holds a token and still leaves it out.
    const std::string token = signIn();
    ASSERT_FALSE(token.empty());
    GetParam().send(*client);
    // One call must make one request, so a silent retry or an extra lookup fails here and the
    // whole record is printed. It is an ASSERT because the next line reads entry 0, which must
    // exist.
    ASSERT_EQ(requests().size(), 1u) << requests().dump(2);
    // This refers into the server's live record, so nothing below may clear it or send another
    // request.
    const Json& request = requests()[0];
    EXPECT_EQ(request["method"], GetParam().method);
    EXPECT_EQ(request["path"], GetParam().path);
    // The expected values are unescaped. ChangeNickname sends "老 王&1" to test this: with the &
    // left unescaped, the query would break into two items and no longer match.
    EXPECT_EQ(request["query"], GetParam().query);
    if (GetParam().body) {
        EXPECT_EQ(request["body"], GetParam().body);
    } else {
        // The server records a request without a body as an empty string, which keeps it apart
        // from one that sent "{}".
        EXPECT_EQ(request["body"], "");
    }
    // header() gives nullopt for a missing header, so the two sides are equal either when both
    // hold this login's token or when both hold nothing.
    EXPECT_EQ(header(request, "x-token"),
              GetParam().withToken ? std::optional<std::string>(token) : std::nullopt);
    EXPECT_EQ(header(request, "accept-language"), std::optional<std::string>("zh"));
}

// Names each case after its row, as in Rows/EndpointWire.SendsExactlyThis/Captcha, so a single
// endpoint can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Rows, EndpointWire, ::testing::ValuesIn(wireCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class LogUpload : public tmtest::ApiTestServer {
protected:
    // A log file with the given content in the test's folder; its path.
    QString logFile(const QByteArray& content) {
        const QString path = dir.filePath("20261217.log");
        // The file is closed when this local goes out of scope, so its content is written out
        // before the caller passes the path to uploadLog.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
};

TEST_F(LogUpload, IsOneMultipartRequest) {
    const std::string token = signIn();
    const QByteArray content("line one\nline two\n");
    run(app::api::uploadLog(*client, "123456789", "20261217.log", logFile(content),
                            content.size()));
    ASSERT_EQ(requests().size(), 1u);
    const Json& request = requests()[0];
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["path"], "/api/base/uploadLogs");
    EXPECT_EQ(header(request, "x-token"), std::optional<std::string>(token));
    // Looks for the media type alone, because the boundary follows it in the same header. A
    // missing header becomes "" and fails the check instead of being dereferenced.
    EXPECT_NE(header(request, "content-type").value_or("").find("multipart/form-data"),
              std::string::npos);
    const std::string body = request["body"];
    // The parts are searched for one by one, because the boundary between them is not fixed here.
    // The exact layout of the form is checked in the multipart body tests.
    EXPECT_NE(body.find("name=\"connId\""), std::string::npos);
    EXPECT_NE(body.find("123456789"), std::string::npos);
    EXPECT_NE(body.find("name=\"file\"; filename=\"20261217.log\""), std::string::npos);
    EXPECT_NE(body.find("line one\nline two\n"), std::string::npos);
}

// The server receives the file whole, byte for byte, up to the length the form was made with:
// what was written to the file after that is not sent.
TEST_F(LogUpload, SendsTheFileUpToTheGivenLengthExactly) {
    signIn();
    QByteArray listed;
    // Every seventh number, from 0 on, ends in NUL, 0xFF, CR and LF, bytes that text handling
    // would cut, replace or translate. The length 4 is needed because the literal starts with NUL
    // and would otherwise count as empty. The total is 88890 digits and 28574 ending bytes, 117464
    // in all.
    for (int i = 0; i < 20000; ++i) {
        listed += QByteArray::number(i) + (i % 7 == 0 ? QByteArray("\0\xff\r\n", 4) : "\n");
    }
    // The file is 14 bytes longer than listed, like a log that grew after its length was taken.
    // The upload below is given listed.size(), so those bytes must not arrive.
    const QString path = logFile(listed + "written later\n");
    // The connection id is empty on purpose: the server must still take the upload and record the
    // id as "".
    const auto answer =
        await(app::api::uploadLog(*client, "", "20261217.log", path, listed.size()));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["code"], 0);
    const auto uploads = server->state().records.uploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].fileName, "20261217.log");
    EXPECT_EQ(uploads[0].connId, "");
    EXPECT_EQ(uploads[0].content, listed);
}

TEST_F(LogUpload, AFileThatCannotBeReadSendsNothing) {
    signIn();
    // The path names no file, so the call must end without an answer and without contacting the
    // server. Being signed in rules out a missing login as the reason that nothing was sent.
    const auto answer =
        await(app::api::uploadLog(*client, "1", "20261217.log", dir.filePath("missing.log"), 10));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(requests().empty());
}

}  // namespace
