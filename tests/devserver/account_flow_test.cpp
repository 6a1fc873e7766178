// Sign-in, registration, password retrieval and account settings against the running server.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include "tests/devserver/DevServerTestClient.h"

namespace devserver::test {
namespace {

// The account that SetUp creates on each test's own server. Some tests repeat these two values as
// literals, so change them together.
const QString kPhone = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("secret-1");

// Avoids the exception that get would throw on another type; the placeholder makes a comparison
// fail with a readable message instead.
std::string text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string("<not text>");
}

class AccountFlow : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        // Put straight into the server's state, so the sign-in tests do not depend on registration
        // working. The base SetUp must have created the server first.
        ASSERT_TRUE(server->state().accounts.addAccount(kPhone, kPassword));
    }

    // Takes the captcha as Json so that the hook's answer is passed on unchanged, whatever its
    // JSON type.
    Answer login(const std::string& captchaId, const Json& captcha, const QString& password) {
        return api("POST", QStringLiteral("/base/login"),
                   Json{{"username", toStd(kPhone)},
                        {"password", toStd(password)},
                        {"captcha", captcha},
                        {"captchaId", captchaId}});
    }

    std::string newCaptchaId() {
        return text(
            api("POST", QStringLiteral("/base/captcha"), Json::object()).json["data"]["captchaId"]);
    }

    // Hides the base class's answerOf(QNetworkReply*) inside this fixture. Reading the answer does
    // not use the captcha up: the tests read it first and then sign in with it.
    Json answerOf(const std::string& captchaId) {
        return hook("GET",
                    QStringLiteral("/__test/captcha?captchaId=") + toQString(captchaId))["answer"];
    }
};

TEST_F(AccountFlow, CaptchaIsARealPngImage) {
    const Answer captcha = api("POST", QStringLiteral("/base/captcha"), Json::object());
    ASSERT_EQ(captcha.status, 200);
    ASSERT_EQ(captcha.code(), 0);
    const QString picPath = toQString(text(captcha.json["data"]["picPath"]));
    // The prefix is 22 characters long, so the base64 data starts at index 22 of picPath.
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(picPath.startsWith(prefix)) << picPath.left(40).toStdString();
    QImage image;
    // Naming the format makes QImage decode the bytes as PNG, so a label in the prefix alone is
    // not enough to pass.
    ASSERT_TRUE(
        image.loadFromData(QByteArray::fromBase64(picPath.mid(prefix.size()).toLatin1()), "PNG"));
    EXPECT_GT(image.width(), image.height());
    EXPECT_FALSE(text(captcha.json["data"]["captchaId"]).empty());
}

TEST_F(AccountFlow, WrongCaptchaIsRefusedAndUsesTheCaptchaUp) {
    const std::string id = newCaptchaId();
    // Read before the wrong attempt, because that attempt uses the captcha up.
    const Json right = answerOf(id);
    const Answer wrong = login(id, "000000x", kPassword);
    EXPECT_EQ(wrong.code(), 7);
    EXPECT_EQ(wrong.msg(), QStringLiteral("验证码错误"));
    // One use: the right answer no longer opens it.
    const Answer again = login(id, right, kPassword);
    EXPECT_EQ(again.code(), 7);
    EXPECT_EQ(again.msg(), QStringLiteral("验证码错误"));
}

TEST_F(AccountFlow, WrongPasswordAndUnknownUserGiveTheSameAnswer) {
    std::string id = newCaptchaId();
    const Answer wrongPassword = login(id, answerOf(id), QStringLiteral("not-it"));
    EXPECT_EQ(wrongPassword.code(), 7);
    EXPECT_EQ(wrongPassword.msg(), QStringLiteral("用户名不存在或者密码错误"));

    // Both attempts get a fresh captcha with its right answer, so the refusals can only come from
    // the name or the password.
    id = newCaptchaId();
    const Answer unknown = api("POST", QStringLiteral("/base/login"),
                               Json{{"username", "13999999999"},
                                    {"password", toStd(kPassword)},
                                    {"captcha", answerOf(id)},
                                    {"captchaId", id}});
    EXPECT_EQ(unknown.code(), 7);
    // Compared with the first answer itself: a caller cannot tell from the message whether a
    // number is registered.
    EXPECT_EQ(unknown.msg(), wrongPassword.msg());
}

TEST_F(AccountFlow, LoginGivesATokenThatOpensUserInfo) {
    const std::string id = newCaptchaId();
    const Answer signedIn = login(id, answerOf(id), kPassword);
    ASSERT_EQ(signedIn.code(), 0) << signedIn.body.data();
    const Json& data = signedIn.json["data"];
    const QString token = toQString(text(data["token"]));
    ASSERT_FALSE(token.isEmpty());
    const Json& user = data["user"];
    EXPECT_EQ(text(user["userName"]), toStd(kPhone));
    // These check the JSON type, not only the value: "1" as text or 1.0 would fail.
    EXPECT_TRUE(user["ID"].is_number_integer());
    EXPECT_TRUE(user["authorityId"].is_number_integer());
    EXPECT_TRUE(user["enable"].is_number_integer());
    for (const char* key : {"uuid", "nickName", "headerImg"}) {
        EXPECT_TRUE(user[key].is_string()) << key;
    }

    // Shows that the token is accepted on a later request, and that both endpoints describe the
    // same user.
    const Answer info = apiNoBody("GET", QStringLiteral("/user/getUserInfo"), token);
    ASSERT_EQ(info.code(), 0);
    const Json& userInfo = info.json["data"]["userInfo"];
    EXPECT_EQ(userInfo["uuid"], user["uuid"]);
    EXPECT_EQ(userInfo["userName"], user["userName"]);
    ASSERT_TRUE(userInfo["authorities"].is_array());
    ASSERT_FALSE(userInfo["authorities"].empty());
    // The user's current authority must be the first one in the list.
    EXPECT_EQ(userInfo["authorities"][0]["authorityId"], userInfo["authorityId"]);
    EXPECT_EQ(userInfo["authority"].size(), 10u);
}

TEST_F(AccountFlow, MissingOrUnknownTokenAsksTheAppToSignInAgain) {
    // With an empty QString, send leaves the x-token header out, so the loop covers both a missing
    // header and a token the server does not know.
    for (const QString& token : {QString(), QStringLiteral("made-up-token")}) {
        const Answer answer = apiNoBody("GET", QStringLiteral("/user/getUserInfo"), token);
        // The refusal travels in the body: HTTP still says 200, while code is 7 and data.reload is
        // true.
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.code(), 7);
        EXPECT_EQ(answer.msg(), QStringLiteral("未登录或非法访问"));
        EXPECT_EQ(answer.json["data"]["reload"], Json(true)) << "a boolean, not a text";
    }
}

TEST_F(AccountFlow, RegistrationWithTheSmsCodeSignsInOnceAndOnlyOnce) {
    const QString phone = QStringLiteral("13700000002");
    const Answer sent = api("POST", QStringLiteral("/register/getSmsCodeId"),
                            Json{{"username", toStd(phone)}, {"areaCode", "86"}});
    ASSERT_EQ(sent.code(), 200);
    const Json smsCodeId = sent.json["data"]["smsCodeId"];
    const Json sms = hook("GET", QStringLiteral("/__test/sms?phone=") + phone);
    // The hook looks the message up by phone number; equal ids show that it found the one this
    // request caused.
    ASSERT_EQ(sms["smsCodeId"], smsCodeId);
    const QString code = toQString(text(sms["code"]));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(code).hasMatch());
    // On a list, contains compares whole entries, so the log line must be exactly this text.
    EXPECT_TRUE(logLines.contains(QStringLiteral("sms code for %1: %2").arg(phone, code)));

    Json body{{"username", toStd(phone)},
              {"password", "pass-22"},
              {"smsCode", "999999x"},
              {"smsCodeId", smsCodeId}};
    EXPECT_EQ(api("POST", QStringLiteral("/register"), body).code(), 7);

    // The wrong attempt did not use the code up, unlike a wrong captcha: the same smsCodeId now
    // works with the right code.
    body["smsCode"] = toStd(code);
    const Answer registered = api("POST", QStringLiteral("/register"), body);
    ASSERT_EQ(registered.code(), 0) << registered.body.data();
    EXPECT_EQ(text(registered.json["data"]["user"]["userName"]), toStd(phone));
    const QString token = toQString(text(registered.json["data"]["token"]));
    EXPECT_EQ(apiNoBody("GET", QStringLiteral("/user/getUserInfo"), token).code(), 0);

    // The same body again. The message shows that the taken username is reported, although the
    // code has been used as well.
    const Answer again = api("POST", QStringLiteral("/register"), body);
    EXPECT_EQ(again.code(), 7);
    EXPECT_EQ(again.msg(), QStringLiteral("用户名已注册"));
    // The code was used: it does not register a second number either.
    body["username"] = "13700000003";
    EXPECT_EQ(api("POST", QStringLiteral("/register"), body).code(), 7);
    // The password given at registration also works for an ordinary login.
    EXPECT_EQ(signIn(phone, QStringLiteral("pass-22")).isEmpty(), false);
}

TEST_F(AccountFlow, ForgottenPasswordIsReplacedAfterTheSmsCheck) {
    const Answer sent = api("POST", QStringLiteral("/register/getSmsCodeId"),
                            Json{{"username", toStd(kPhone)}, {"areaCode", "86"}});
    // Read after the request above, which is what creates the code for this phone.
    const Json sms = hook("GET", QStringLiteral("/__test/sms?phone=") + kPhone);
    const Answer reset = api("POST", QStringLiteral("/register/forgetPassword"),
                             Json{{"username", toStd(kPhone)},
                                  {"password", "new-pass-3"},
                                  {"smsCode", sms["code"]},
                                  {"smsCodeId", sent.json["data"]["smsCodeId"]}});
    ASSERT_EQ(reset.code(), 0) << reset.body.data();
    EXPECT_FALSE(text(reset.json["data"]["token"]).empty());

    const std::string id = newCaptchaId();
    // The captcha is new and answered correctly, so code 7 here means that the old password no
    // longer works.
    EXPECT_EQ(login(id, answerOf(id), kPassword).code(), 7);
    EXPECT_FALSE(signIn(kPhone, QStringLiteral("new-pass-3")).isEmpty());
}

TEST_F(AccountFlow, PasswordChangeNeedsTheOwnAccountAndTheCurrentPassword) {
    const QString token = signIn(kPhone, kPassword);
    // Has the same password as the first account. The first case below therefore sends a correct
    // name and password pair and is refused only because the token belongs to someone else.
    ASSERT_TRUE(server->state().accounts.addAccount(QStringLiteral("13600000004"), kPassword));
    struct Case {
        const char* username;
        const char* password;
        int code;
    };
    // The successful case must come last: it replaces "secret-1", after which that would no longer
    // be the current password.
    for (const Case& c : {Case{"13600000004", "secret-1", 7}, Case{"13800000001", "wrong", 7},
                          Case{"13800000001", "secret-1", 0}}) {
        const Answer answer = api(
            "POST", QStringLiteral("/user/changePassword"),
            Json{{"username", c.username}, {"password", c.password}, {"newPassword", "x"}}, token);
        EXPECT_EQ(answer.code(), c.code) << c.username << " / " << c.password;
    }
    EXPECT_FALSE(signIn(kPhone, QStringLiteral("x")).isEmpty());
    // The other account kept its password.
    EXPECT_FALSE(signIn(QStringLiteral("13600000004"), kPassword).isEmpty());
}

TEST_F(AccountFlow, NicknameChangeAnswers200AndShowsInUserInfo) {
    const QString token = signIn(kPhone, kPassword);
    // The name is percent-encoded UTF-8: three bytes for each of the two Chinese characters, then
    // %20 for the space and a plain A, which must come back as "小明 A". The parameter's spelling is
    // part of the request and has to stay as it is.
    const Answer changed = apiNoBody(
        "GET", QStringLiteral("account/changeUserInfo?newNikeName=%E5%B0%8F%E6%98%8E%20A"), token);
    // Success is 200 for this endpoint, not 0.
    EXPECT_EQ(changed.code(), 200);
    const Answer info = apiNoBody("GET", QStringLiteral("/user/getUserInfo"), token);
    EXPECT_EQ(text(info.json["data"]["userInfo"]["nickName"]), "小明 A");

    // The parameter is present but empty, and an empty nickname is refused.
    EXPECT_EQ(apiNoBody("GET", QStringLiteral("account/changeUserInfo?newNikeName="), token).code(),
              7);
}

TEST_F(AccountFlow, AppSignInAnswersWithTheLoginTheAppStores) {
    const Answer answer =
        api("POST", QStringLiteral("app/login/appRegister"),
            Json{{"account", toStd(kPhone)}, {"password", toStd(kPassword)}, {"areaCode", "86"}});
    ASSERT_EQ(answer.code(), 0) << answer.body.data();
    const Json& data = answer.json["data"];
    std::vector<std::string> keys;
    for (const auto& item : data.items()) {
        keys.push_back(item.key());
    }
    // Comparing vectors checks the order of the keys too: a missing, extra or moved key fails.
    // This relies on Json keeping keys in the order they were added, since the expected list is
    // not alphabetical.
    EXPECT_EQ(keys, (std::vector<std::string>{"unregistered", "appToken", "nickName", "userName",
                                              "userPhoto", "uid", "authorityId", "status"}));
    EXPECT_EQ(data["unregistered"], Json(false));
    EXPECT_EQ(text(data["userName"]), toStd(kPhone));
    // appToken is sent as an ordinary x-token, which shows that both ways of signing in give
    // tokens the API accepts. The uid must be the same value as the uuid of the user info.
    const Answer info =
        apiNoBody("GET", QStringLiteral("/user/getUserInfo"), toQString(text(data["appToken"])));
    ASSERT_EQ(info.code(), 0);
    EXPECT_EQ(info.json["data"]["userInfo"]["uuid"], data["uid"]);

    const Answer wrong =
        api("POST", QStringLiteral("app/login/appRegister"),
            Json{{"account", toStd(kPhone)}, {"password", "no"}, {"areaCode", "86"}});
    EXPECT_EQ(wrong.code(), 7);
}

TEST_F(AccountFlow, DeletingTheAccountEndsItsTokensAndItsLogin) {
    const QString token = signIn(kPhone, kPassword);
    // A second session of the same account. Only the first token asks for the deletion, yet both
    // must stop working.
    const QString second = signIn(kPhone, kPassword);
    const Answer deleted =
        api("DELETE", QStringLiteral("/user/deleteUserByApp"), Json::object(), token);
    ASSERT_EQ(deleted.code(), 0);
    EXPECT_FALSE(deleted.msg().isEmpty());
    for (const QString& t : {token, second}) {
        const Answer info = apiNoBody("GET", QStringLiteral("/user/getUserInfo"), t);
        EXPECT_EQ(info.json["data"]["reload"], Json(true));
    }
    // A correct captcha again, so the answer is about the account: a deleted one gets the same
    // message as one that never existed.
    const std::string id = newCaptchaId();
    EXPECT_EQ(login(id, answerOf(id), kPassword).msg(), QStringLiteral("用户名不存在或者密码错误"));
}

TEST_F(AccountFlow, LogShowsNoPasswordTokenOrCode) {
    const QString token = signIn(kPhone, kPassword);
    apiNoBody("GET", QStringLiteral("/user/getUserInfo"), token);
    // Puts both the current and the new password into a request body, where a log of bodies would
    // show them.
    api("POST", QStringLiteral("/user/changePassword"),
        Json{
            {"username", toStd(kPhone)}, {"password", toStd(kPassword)}, {"newPassword", "n3w-pw"}},
        token);
    // Joined into one text so that contains finds a secret anywhere inside a line; on the list it
    // would only match whole lines.
    const QString joined = logLines.join(QLatin1Char('\n'));
    EXPECT_FALSE(joined.contains(kPassword));
    EXPECT_FALSE(joined.contains(QStringLiteral("n3w-pw")));
    EXPECT_FALSE(joined.contains(token));
    // Guards against an empty success: the masked field and the path below prove that requests
    // were logged, so the secrets are not missing merely because nothing was written.
    EXPECT_TRUE(joined.contains(QStringLiteral("\"password\":\"***\"")));
    EXPECT_TRUE(joined.contains(QStringLiteral("/api/user/getUserInfo")));
}

}  // namespace
}  // namespace devserver::test
