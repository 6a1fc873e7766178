// Every endpoint of the app exists under its method and path, and exactly the sign-in, registration
// and information endpoints are open without a token.
#include <gtest/gtest.h>

#include "tests/devserver/DevServerTestClient.h"

namespace devserver::test {
namespace {

// One row of the expected interface. The path is handed to api() just as it is written, with or
// without a leading slash.
struct Endpoint {
    const char* method;
    const char* path;
    bool open;  // answered without a token
};

constexpr Endpoint kEndpoints[] = {
    {"POST", "/base/captcha", true},
    {"POST", "/base/login", true},
    {"POST", "/register", true},
    {"POST", "/register/forgetPassword", true},
    {"POST", "/register/getSmsCodeId", true},
    {"POST", "app/login/appRegister", true},
    {"GET", "/user/getUserInfo", false},
    {"POST", "/user/changePassword", false},
    {"GET", "account/changeUserInfo", false},
    {"DELETE", "/user/deleteUserByApp", false},
    {"GET", "/base/checkAppVersion", true},
    {"GET", "/base/GetPolicy", true},
    {"GET", "/base/GetCommonQuestions", true},
    {"POST", "/base/createFeedbackByApp", false},
    {"POST", "/base/uploadLogs", true},
    {"POST", "/base/createDeviceByApp", true},
    {"PUT", "/base/updateDeviceByApp", true},
    {"GET", "/myDevice/getMyDeviceListByApp", false},
    {"POST", "/myDevice/createMyDeviceByApp", false},
    {"PUT", "/myDevice/updateMyDeviceByApp", false},
    {"DELETE", "/myDevice/deleteMyDeviceByApp", false},
    {"GET", "/myDevice/findMyDeviceByApp", false},
    {"POST", "/useRecord/createMyUseRecord", false},
    {"GET", "/useRecord/getMyUseRecordList", false},
};

class EndpointTable : public DevServerTest {};

TEST_F(EndpointTable, EachEndpointAnswersAnEnvelopeAndGuardsByToken) {
    // Has to change together with the table, so that a row lost or added by accident is noticed.
    EXPECT_EQ(std::size(kEndpoints), 24u);
    for (const Endpoint& endpoint : kEndpoints) {
        SCOPED_TRACE(std::string(endpoint.method) + " " + endpoint.path);
        // Sent without a token and with no fields. An open endpoint may well refuse this, so only
        // the form of the answer is checked, not success.
        const Answer answer =
            api(endpoint.method, QString::fromLatin1(endpoint.path), Json::object());
        ASSERT_EQ(answer.status, 200);
        ASSERT_TRUE(answer.json.is_object());
        EXPECT_TRUE(answer.json.contains("code"));
        EXPECT_TRUE(answer.json.contains("data"));
        EXPECT_TRUE(answer.json.contains("msg"));
        // Code 7 alone does not prove a missing sign-in, since other refusals use it too; the
        // reload flag makes the difference. The is_object() test must come first because value()
        // throws on anything but an object.
        const bool askedToSignIn = answer.code() == 7 && answer.json["data"].is_object() &&
                                   answer.json["data"].value("reload", false) == true;
        // Checks both directions: a guarded endpoint must ask for a sign-in, and an open one must
        // not.
        EXPECT_EQ(askedToSignIn, !endpoint.open);
    }
}

TEST_F(EndpointTable, WrongMethodAndUnknownPathAreHttpErrors) {
    // The path is known but only under POST, hence 405 and not the 404 of an unknown path.
    EXPECT_EQ(api("GET", QStringLiteral("/base/login"), Json::object()).status, 405);
    EXPECT_EQ(api("POST", QStringLiteral("/base/nothingHere"), Json::object()).status, 404);
    EXPECT_EQ(send("POST", QStringLiteral("/base/captcha"), "{}", "application/json").status, 404)
        << "outside /api/";
}

TEST_F(EndpointTable, LeadingAndDoubledSlashesReachTheSameEndpoint) {
    for (const char* path :
         {"/api/base/captcha", "/api/base//captcha", "/api//base/captcha", "//api/base/captcha"}) {
        // send() takes the path as given, so the extra slashes reach the server.
        const Answer answer = send("POST", QString::fromLatin1(path), "{}", "application/json");
        EXPECT_EQ(answer.code(), 0) << path;
    }
    // The table lists this path without its leading slash; here it has one.
    EXPECT_EQ(api("POST", QStringLiteral("/app/login/appRegister"), Json::object()).status, 200);
}

TEST_F(EndpointTable, ABodyThatIsNotJsonIsRefusedWithCode7) {
    const Answer answer =
        send("POST", QStringLiteral("/api/base/login"), "username=1", "application/json");
    // The refusal is told in the envelope, while the HTTP status stays 200.
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.code(), 7);
}

}  // namespace
}  // namespace devserver::test
