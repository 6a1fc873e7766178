/*
 * Checks, without a network, the rules on either side of an API call: the URL and token header
 * before it, and the toast and login reload after it. The URL and answer tables pass everything as
 * arguments and share no state. The token tests read the stored login from a preferences file in a
 * temporary folder, new for each test, so each one first writes the login it needs.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/core/api/ApiClient.h"
#include "app/core/api/ApiRules.h"

namespace {

using app::Json;

struct UrlCase {
    const char* path;
    app::QueryItems query;
    const char* expected;
};

}  // namespace

namespace {

class ApiUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ApiUrl, Table) {
    // Compared fully encoded, because Qt's default text form would decode some escapes and hide a
    // wrong one.
    EXPECT_EQ(app::apiUrl("localhost:8443", GetParam().path, GetParam().query)
                  .toString(QUrl::FullyEncoded),
              QString(GetParam().expected));
}

// A leading slash is optional, and runs of slashes shrink to one. In query values & must become
// %26, or it would start a new parameter, and + must become %2B, since many servers read a plain +
// as a space.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApiUrl,
    ::testing::Values(
        UrlCase{"/base/login", {}, "https://localhost:8443/api/base/login"},
        UrlCase{"base/login", {}, "https://localhost:8443/api/base/login"},
        UrlCase{"app/login/appRegister", {}, "https://localhost:8443/api/app/login/appRegister"},
        UrlCase{"//user///getUserInfo", {}, "https://localhost:8443/api/user/getUserInfo"},
        UrlCase{"account/changeUserInfo",
                {{"newNikeName", "老王 & co=1+2"}},
                "https://localhost:8443/api/account/changeUserInfo?newNikeName="
                "%E8%80%81%E7%8E%8B%20%26%20co%3D1%2B2"},
        UrlCase{"/useRecord/getMyUseRecordList",
                {{"page", "1"}, {"pageSize", "10"}},
                "https://localhost:8443/api/useRecord/getMyUseRecordList?page=1&pageSize=10"}));

class TokenHeaderTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can dereference prefs
    // without checking it.
    void SetUp() override {
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs);
    }
    // Declared before prefs so that it is destroyed after it: the folder is still there while the
    // helper is torn down.
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
};

TEST_F(TokenHeaderTest, NoStoredLoginSendsNoToken) {
    EXPECT_FALSE(app::tokenHeader(*prefs, "/user/getUserInfo"));
}

TEST_F(TokenHeaderTest, StoredTokenGoesAsXToken) {
    prefs->setJson("login_data", Json{{"unregistered", false}, {"appToken", "tok-1"}});
    const auto header = app::tokenHeader(*prefs, "/user/getUserInfo");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->first, "x-token");
    EXPECT_EQ(header->second, "tok-1");
}

// The list is matched against the path as written, before slashes are normalised. The form without
// a leading slash goes without a token and the one with it gets one, although apiUrl treats the
// two spellings alike.
TEST_F(TokenHeaderTest, WhiteListIsExactText) {
    prefs->setJson("login_data", Json{{"appToken", "tok-1"}});
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(app::tokenHeader(*prefs, "cabinet/map/roundList"));
    // Fetching the text also ends the capture, so the next call prints normally again.
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("path 白名单过滤"), std::string::npos);
    EXPECT_TRUE(app::tokenHeader(*prefs, "/cabinet/map/roundList"));
}

TEST_F(TokenHeaderTest, UnreadableLoginSendsNoTokenAndDoesNotThrow) {
    // In turn: broken JSON, a list in place of an object, a number as the token, and a null token.
    for (const std::string& stored :
         {std::string("{broken"), std::string("[1]"), std::string(R"({"appToken": 5})"),
          std::string(R"({"appToken": null})")}) {
        // Written as raw text because setJson takes a parsed value and could not store the broken
        // one.
        prefs->setString("login_data", stored);
        EXPECT_FALSE(app::tokenHeader(*prefs, "/user/getUserInfo")) << stored;
    }
}

struct EffectCase {
    const char* name;
    const char* envelope;
    std::optional<QString> toast;
    bool reload;
};

class AnswerEffects : public ::testing::TestWithParam<EffectCase> {};

TEST_P(AnswerEffects, Table) {
    const auto effects = app::answerEffects(Json::parse(GetParam().envelope));
    EXPECT_EQ(effects.toast, GetParam().toast);
    EXPECT_EQ(effects.reload, GetParam().reload);
}

// Reload needs the boolean true inside an object: the text "true" or a list does not count. It
// does not depend on the toast, as Code7WithoutMsg reloads silently. Code 500 shows a fixed text
// in place of the server's "boom", and a code sent as the text "7" has no effect.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerEffects,
    ::testing::Values(
        EffectCase{"Success", R"({"code":0,"data":{},"msg":"ok"})", std::nullopt, false},
        EffectCase{"Code7", R"({"code":7,"msg":"验证码错误"})", QString("验证码错误"), false},
        EffectCase{"Code7Reload", R"({"code":7,"data":{"reload":true},"msg":"未登录或非法访问"})",
                   QString("未登录或非法访问"), true},
        EffectCase{"Code7ReloadFalse", R"({"code":7,"data":{"reload":false},"msg":"m"})",
                   QString("m"), false},
        EffectCase{"Code7ReloadAsText", R"({"code":7,"data":{"reload":"true"},"msg":"m"})",
                   QString("m"), false},
        EffectCase{"Code7DataNotAMap", R"({"code":7,"data":[true],"msg":"m"})", QString("m"),
                   false},
        EffectCase{"Code7WithoutMsg", R"({"code":7,"data":{"reload":true}})", std::nullopt, true},
        EffectCase{"Code500", R"({"code":500,"msg":"boom"})", QString("服务器错误，请稍后再试"),
                   false},
        EffectCase{"OtherCode", R"({"code":200,"msg":"sent"})", std::nullopt, false},
        EffectCase{"CodeAsText", R"({"code":"7","msg":"m"})", std::nullopt, false},
        EffectCase{"NoCode", R"({"msg":"m"})", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
