// What the client makes of each kind of answer: the value for the caller, the toast, the stored
// login and the navigation.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>

#include "app/core/api/Endpoints.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using tmtest::await;

// One server behaviour and its four visible results, which vary independently: an answer can reach
// the caller and still raise a toast or end the login.
struct AnswerCase {
    const char* fault;  // nullptr: the endpoint's own answer
    // True for refusals such as code 7 and 500 as well: it says that a JSON object arrived, not
    // that the call succeeded.
    bool returnsEnvelope;
    std::optional<QString> toast;
    bool loginRemoved;
    bool loginOpened;
};

// The server fixture is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second test base.
class AnswerTable : public tmtest::ApiTestServer,
                    public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTable, Table) {
    signIn();
    if (GetParam().fault) {
        setFault("/user/getUserInfo", GetParam().fault);
    }
    client = makeClient(caFile, 1500);  // "silence" ends by the time-out
    // The spy must be connected before the call, since it records just the signals sent from then
    // on.
    QSignalSpy toasts(&notifier, &app::Notifier::toastRequested);

    const std::optional<Json> answer = await(app::api::getUserInfo(*client));

    EXPECT_EQ(answer.has_value(), GetParam().returnsEnvelope);
    if (GetParam().toast) {
        // Fatal on purpose: reading at(0) below needs an entry in the list.
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.at(0).at(0).toString(), *GetParam().toast);
        EXPECT_TRUE(toasts.at(0).at(1).toBool());  // the information toast
    } else {
        EXPECT_EQ(toasts.size(), 0);
    }
    EXPECT_EQ(!prefs->getJson(app::prefs_keys::kLoginData).has_value(), GetParam().loginRemoved);
    EXPECT_EQ(router->currentRoute() == "/login", GetParam().loginOpened);
}

// code7reload and code7reloadText show the same toast, yet the first alone removes the login and
// opens the login page. HTTP errors, unusable bodies, a dropped connection and silence give the
// caller nothing and show no toast.
INSTANTIATE_TEST_SUITE_P(
    Faults, AnswerTable,
    ::testing::Values(AnswerCase{nullptr, true, std::nullopt, false, false},
                      AnswerCase{"code7", true, QString("操作失败"), false, false},
                      AnswerCase{"code7reload", true, QString("未登录或非法访问"), true, true},
                      AnswerCase{"code7reloadText", true, QString("未登录或非法访问"), false,
                                 false},
                      AnswerCase{"code500", true, QString("服务器错误，请稍后再试"), false, false},
                      AnswerCase{"http404", false, std::nullopt, false, false},
                      AnswerCase{"http500", false, std::nullopt, false, false},
                      AnswerCase{"notJson", false, std::nullopt, false, false},
                      AnswerCase{"jsonArray", false, std::nullopt, false, false},
                      AnswerCase{"drop", false, std::nullopt, false, false},
                      AnswerCase{"silence", false, std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.fault ? info.param.fault : "success"); });

class ApiClientTest : public tmtest::ApiTestServer {};

TEST_F(ApiClientTest, ReloadAnswersInARowOpenOneLoginPage) {
    signIn();
    setFault("/user/getUserInfo", "code7reload");
    await(app::api::getUserInfo(*client));
    // The login page is already open when this second answer arrives, so the stack must not grow
    // to /home, /login, /login.
    await(app::api::getUserInfo(*client));
    EXPECT_EQ(router->stack(), (QStringList{"/home", "/login"}));
}

TEST_F(ApiClientTest, WithoutStoredLoginNoTokenIsSent) {
    const auto answer = await(app::api::getUserInfo(*client));
    ASSERT_TRUE(answer);
    // The missing token does not stop the call: it is sent, and the refusal comes back to the
    // caller as an ordinary envelope.
    EXPECT_EQ((*answer)["code"], 7);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_FALSE(header(requests()[0], "x-token"));
}

TEST_F(ApiClientTest, UntrustedCertificateYieldsNothing) {
    client = makeClient(QString());  // the system's CAs only: the local CA is unknown
    QSignalSpy toasts(&notifier, &app::Notifier::toastRequested);
    EXPECT_FALSE(await(app::api::getPolicy(*client)));
    EXPECT_EQ(toasts.size(), 0);
    // The TLS handshake fails before any HTTP is sent, so the server must not have recorded a
    // request.
    EXPECT_TRUE(requests().empty());
}

TEST_F(ApiClientTest, RefusedConnectionYieldsNothing) {
    // Listening without a port number lets the system pick a free one; closing the probe then
    // leaves an address that refuses connections.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    host = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();  // nothing listens there any more
    client = makeClient(caFile);
    EXPECT_FALSE(await(app::api::getPolicy(*client)));
}

TEST_F(ApiClientTest, FiltersOfTheAccountEdits) {
    signIn();
    // A wrong current password: code 7, shown by the hook, nothing for the caller.
    QSignalSpy toasts(&notifier, &app::Notifier::toastRequested);
    EXPECT_FALSE(await(app::api::changePassword(*client, kPhone, "wrong", "new-secret")));
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_TRUE(await(app::api::changePassword(*client, kPhone, kPassword, "new-secret")));
    // The nickname change succeeds with code 200; code 0 would be nothing.
    EXPECT_TRUE(await(app::api::changeNickname(*client, "新名字")));
    // Replaces the endpoint's own answer, so the kind of call that has just succeeded now yields
    // nothing.
    setFault("account/changeUserInfo", "code7");
    EXPECT_FALSE(await(app::api::changeNickname(*client, "再换")));
}

TEST_F(ApiClientTest, BareRequestHasNoTokenAndNoHookAndReportsItsFailure) {
    signIn();
    QSignalSpy toasts(&notifier, &app::Notifier::toastRequested);
    // The same fault removes the login and opens the login page in the table above. Here the
    // envelope is handed over as it is, and the caller has to act on it.
    setFault("app/login/appRegister", "code7reload");
    const app::BareAnswer answer = await(app::api::appRegister(*client, kPhone, kPassword, "86"));
    ASSERT_TRUE(answer.body);
    EXPECT_EQ((*answer.body)["code"], 7);
    EXPECT_EQ(toasts.size(), 0);
    EXPECT_TRUE(prefs->getJson(app::prefs_keys::kLoginData));
    // A login is stored at this point, so the token is left out because of the kind of request and
    // not for want of one.
    EXPECT_FALSE(header(requests().back(), "x-token"));

    setFault("app/login/appRegister", "http500");
    const app::BareAnswer failed = await(app::api::appRegister(*client, kPhone, kPassword, "86"));
    // Unlike the other calls, which return just an empty value, a bare answer also carries a text
    // saying what went wrong.
    EXPECT_FALSE(failed.body);
    EXPECT_FALSE(failed.error.isEmpty());
}

}  // namespace
