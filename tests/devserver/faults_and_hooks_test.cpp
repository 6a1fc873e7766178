// The development hooks: faults set per endpoint, the request log, reset, and that the hooks are
// answered to loopback clients only.
#include <gtest/gtest.h>

#include <QNetworkRequest>

#include "tests/devserver/DevServerTestClient.h"
#include "tests/support/qt_wait.h"

namespace devserver::test {
namespace {

// Pairs a fault's name, as the hook takes it, with the checks on the answer it must produce.
struct FaultCase {
    const char* fault;
    std::function<void(const Answer&)> check;
};

// Signs in one account, because the endpoint most of these tests disturb answers normally only
// with a valid token.
class Faults : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        ASSERT_TRUE(server->state().accounts.addAccount(QStringLiteral("13800000031"),
                                                        QStringLiteral("pw-1")));
        token = signIn(QStringLiteral("13800000031"), QStringLiteral("pw-1"));
    }

    // With no fault set this gives code 0, which the tests use as the sign that a fault is over.
    Answer userInfo() { return apiNoBody("GET", QStringLiteral("/user/getUserInfo"), token); }

    QString token;
};

TEST_F(Faults, EachFaultReplacesTheEndpointsAnswer) {
    const std::vector<FaultCase> cases = {
        {"code7",
         [](const Answer& a) {
             EXPECT_EQ(a.code(), 7);
             EXPECT_FALSE(a.msg().isEmpty());
             // The missing flag is what separates this fault from code7reload.
             EXPECT_FALSE(a.json["data"].contains("reload"));
         }},
        {"code7reload",
         [](const Answer& a) {
             EXPECT_EQ(a.code(), 7);
             // The flag is a boolean here and the text "true" in the next case. Json values of
             // different types do not compare equal, so each check accepts only its own form.
             EXPECT_EQ(a.json["data"]["reload"], Json(true));
         }},
        {"code7reloadText",
         [](const Answer& a) {
             EXPECT_EQ(a.code(), 7);
             EXPECT_EQ(a.json["data"]["reload"], Json("true"));
         }},
        {"code500",
         [](const Answer& a) {
             // The error is only in the envelope, unlike http500, where the HTTP status itself is
             // 500.
             EXPECT_EQ(a.status, 200);
             EXPECT_EQ(a.code(), 500);
         }},
        {"http404",
         [](const Answer& a) {
             EXPECT_EQ(a.status, 404);
             EXPECT_EQ(a.error, QNetworkReply::ContentNotFoundError);
         }},
        {"http500",
         [](const Answer& a) {
             EXPECT_EQ(a.status, 500);
             EXPECT_NE(a.error, QNetworkReply::NoError);
         }},
        {"notJson",
         [](const Answer& a) {
             EXPECT_EQ(a.status, 200);
             EXPECT_FALSE(a.body.isEmpty());
             // The body arrives but cannot be parsed, which the JSON library marks with a
             // discarded value.
             EXPECT_TRUE(a.json.is_discarded());
         }},
        {"jsonArray",
         [](const Answer& a) {
             EXPECT_EQ(a.status, 200);
             EXPECT_TRUE(a.json.is_array());
         }},
        {"drop",
         [](const Answer& a) {
             // No HTTP status was received at all, so the connection ended before any answer.
             EXPECT_EQ(a.status, 0);
             EXPECT_NE(a.error, QNetworkReply::NoError);
             EXPECT_TRUE(a.body.isEmpty());
         }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.fault);
        const Json set = hook("POST", QStringLiteral("/__test/fault"),
                              Json{{"path", "/user/getUserInfo"}, {"fault", c.fault}});
        ASSERT_EQ(set["fault"], c.fault);
        c.check(userInfo());
        // Clears the fault before the next case, and the call after it shows that the endpoint
        // works again.
        hook("DELETE", QStringLiteral("/__test/fault"));
        EXPECT_EQ(userInfo().code(), 0) << "cleared";
    }
}

TEST_F(Faults, SilenceLeavesTheRequestWithoutAnswer) {
    hook("POST", QStringLiteral("/__test/fault"),
         Json{{"path", "/user/getUserInfo"}, {"fault", "silence"}, {"count", 1}});
    // Built by hand because userInfo() returns an answer, and here none will come.
    QNetworkRequest request(url(QStringLiteral("/api/user/getUserInfo")));
    request.setSslConfiguration(trustingTestCa());
    request.setRawHeader("x-token", token.toUtf8());
    // A manager of its own keeps this request off the connection that userInfo() uses.
    QNetworkAccessManager silentClient;
    QNetworkReply* silenced = silentClient.get(request);
    // The silenced request must have reached the server before the next one is sent; otherwise
    // userInfo() could use up the single fault and get no answer itself. The size is checked first
    // because back() needs a non-empty list.
    ASSERT_TRUE(tmtest::waitUntil([&] {
        return server->state().requests.entries().size() >= 1 &&
               server->state().requests.entries().back()["path"] == "/api/user/getUserInfo";
    }));
    // A later request on another connection is answered (the fault was for one request only)
    // while the silenced one still waits.
    EXPECT_EQ(userInfo().code(), 0);
    EXPECT_FALSE(silenced->isFinished());
    silenced->abort();
    delete silenced;
}

TEST_F(Faults, CountLimitsTheFaultAndPathFormsNameTheSameEndpoint) {
    // With a count of 2, the first two requests get code 500 and the third gets the normal answer.
    // The second is sent with a doubled slash and still uses up one of the two.
    hook("POST", QStringLiteral("/__test/fault"),
         Json{{"path", "user/getUserInfo"}, {"fault", "code500"}, {"count", 2}});
    EXPECT_EQ(userInfo().code(), 500);
    EXPECT_EQ(send("GET", QStringLiteral("/api//user/getUserInfo"), {}, {}, token).code(), 500);
    EXPECT_EQ(userInfo().code(), 0);

    // Faults apply to open endpoints too and leave other endpoints alone.
    hook("POST", QStringLiteral("/__test/fault"),
         Json{{"path", "/api/base/captcha"}, {"fault", "http500"}});
    EXPECT_EQ(api("POST", QStringLiteral("/base/captcha"), Json::object()).status, 500);
    EXPECT_EQ(userInfo().code(), 0);
}

// The three bodies have an unknown fault name, no path, and a count of 0. The hooks refuse with
// HTTP status 400, not with an envelope as the app's endpoints do.
TEST_F(Faults, BadFaultRequestsAreRefused) {
    for (const Json& body :
         {Json{{"path", "/base/login"}, {"fault", "explode"}}, Json{{"fault", "code7"}},
          Json{{"path", "/base/login"}, {"fault", "code7"}, {"count", 0}}}) {
        const Answer answer =
            send("POST", QStringLiteral("/__test/fault"), dumpJson(body), "application/json");
        EXPECT_EQ(answer.status, 400) << body.dump();
    }
}

TEST_F(Faults, RequestLogKeepsEveryApiRequestInOrderWithHeadersAndRawBody) {
    // Empties the log first, so that the sign-in from SetUp does not count towards the two
    // requests expected below.
    hook("DELETE", QStringLiteral("/__test/requests"));
    api("POST", QStringLiteral("/base/createFeedbackByApp"),
        Json{{"content", "问题"}, {"email", "a@b.c"}, {"phone", ""}}, token);
    apiNoBody("GET", QStringLiteral("/base/checkAppVersion?versionCode=201&appName=a+b"));
    const Json requests = hook("GET", QStringLiteral("/__test/requests"));
    ASSERT_EQ(requests.size(), 2u) << "the hooks themselves are not listed";

    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], "/api/base/createFeedbackByApp");
    EXPECT_EQ(requests[0]["headers"]["x-token"], toStd(token));
    EXPECT_EQ(requests[0]["headers"]["accept-language"], "zh");
    // The log holds the body as text. It is parsed before the comparison, so spacing and escapes
    // chosen by the client do not matter.
    EXPECT_EQ(parseJson(QByteArray::fromStdString(requests[0]["body"].get<std::string>())),
              (Json{{"content", "问题"}, {"email", "a@b.c"}, {"phone", ""}}));

    EXPECT_EQ(requests[1]["method"], "GET");
    EXPECT_EQ(requests[1]["query"]["versionCode"], "201");
    // The query is logged decoded: the plus sign in "a+b" has become a space.
    EXPECT_EQ(requests[1]["query"]["appName"], "a b");
    EXPECT_FALSE(requests[1]["headers"].contains("x-token"));
    EXPECT_EQ(requests[1]["body"], "");

    hook("DELETE", QStringLiteral("/__test/requests"));
    EXPECT_TRUE(hook("GET", QStringLiteral("/__test/requests")).empty());
}

TEST_F(Faults, ResetForgetsAccountsTokensAndFaults) {
    hook("POST", QStringLiteral("/__test/fault"),
         Json{{"path", "/base/GetPolicy"}, {"fault", "code7"}});
    hook("POST", QStringLiteral("/__test/reset"));
    // The token was valid before the reset, and now the server asks for a new sign-in.
    EXPECT_EQ(userInfo().json["data"]["reload"], Json(true));
    EXPECT_EQ(apiNoBody("GET", QStringLiteral("/base/GetPolicy")).code(), 0);
    // Just the two requests made since the reset are listed, so the reset has emptied the log as
    // well.
    EXPECT_EQ(hook("GET", QStringLiteral("/__test/requests")).size(), 2u);
}

TEST_F(Faults, HooksAreHiddenFromClientsOutsideThisMachine) {
    // The request is handed straight to handle() with a chosen peer address, because the test
    // client itself connects from this machine. No parser runs, so target and path are both filled
    // in here.
    HttpRequest request;
    request.method = "POST";
    request.target = "/__test/reset";
    request.version = "HTTP/1.1";
    request.path = QStringLiteral("/__test/reset");
    const HttpReply remote = server->handle(request, HttpPeer{QHostAddress("192.0.2.10")});
    // Answered as an unknown path, which does not reveal that the hook exists.
    EXPECT_EQ(remote.response.status, 404);
    EXPECT_FALSE(token.isEmpty());
    EXPECT_EQ(userInfo().code(), 0) << "not reset";
    // The same request from loopback does reset the server, so the peer address alone made the
    // difference.
    const HttpReply local = server->handle(request, HttpPeer{QHostAddress::LocalHost});
    EXPECT_EQ(local.response.status, 200);
    EXPECT_EQ(userInfo().code(), 7) << "reset";
}

}  // namespace
}  // namespace devserver::test
