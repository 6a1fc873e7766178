// The pure rules of the login and registration pages.
#include <gtest/gtest.h>

#include "app/pages/account/login/FieldRules.h"
#include "app/pages/account/login/PhoneRules.h"
#include "app/pages/account/login/SignInAnswer.h"
#include "app/pages/account/registration/PageMethod.h"
#include "app/pages/account/registration/RegisterRules.h"

namespace {

using app::Json;

// Checks the rules behind the account pages as plain functions, with no window, server or
// controller involved. Most tests walk a table of inputs and expected results and name the failing
// row in the message. The sign-in tests start from one well-formed answer and change a single part
// of it, so a failure points at that part. The rest fix the boundaries the pages rely on: field
// lengths, the idle value of the countdown, and the order in which a form's problems are reported.
struct PhoneCase {
    const char* text;
    bool valid;
};

TEST(IsValidPhone, AcceptsExactlyEightOrElevenAsciiDigits) {
    // One case a line (the formatter would pack the short ones together).
    // clang-format off
    const PhoneCase cases[] = {
        {"12345678", true},
        {"13800000000", true},
        {"00000000", true},
        {"1234567", false},         // 7 digits
        {"123456789", false},       // 9
        {"1380000000", false},      // 10
        {"138000000001", false},    // 12
        {"+8613800000", false},     // leading plus, 11 characters
        {"+13800000000", false},    // plus before 11 digits
        {" 13800000000", false},    // leading blank
        {"13800000000 ", false},    // trailing blank
        {"138 0000 0000", false},   // blanks inside
        {"1380000000a", false},     // a letter
        {"abcdefgh", false},
        {"13800000000\n", false},   // "$" would match before the line break
        {"\n13800000000", false},
        {"12345678\n", false},
        {"", false},
        {"１２３４５６７８", false},  // full-width digits
    };
    // clang-format on
    for (const PhoneCase& c : cases) {
        // Decoding as UTF-8 matters for the full-width row: it becomes exactly eight characters,
        // so only the demand for ASCII digits can reject it. The quotes in the message make
        // leading and trailing blanks visible.
        EXPECT_EQ(app::isValidPhone(QString::fromUtf8(c.text)), c.valid) << '"' << c.text << '"';
    }
}

TEST(AreaCodes, OneEntryForMainlandChina) {
    const std::vector<app::AreaCode> codes = app::areaCodes();
    // A fatal assertion, because the entry is indexed right after it.
    ASSERT_EQ(codes.size(), 1u);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(codes[0], (app::AreaCode{"86", "China", "中国大陆"}));

    const QVariantList view = app::areaCodesForView();
    ASSERT_EQ(view.size(), 1);
    const QVariantMap entry = view[0].toMap();
    // QVariantMap sorts its keys, so this order is alphabetical and says nothing about the order
    // of insertion.
    EXPECT_EQ(entry.keys(), (QStringList{"cn", "en", "prefix"}));
    EXPECT_EQ(entry["prefix"], "86");
    EXPECT_EQ(entry["en"], "China");
    EXPECT_EQ(entry["cn"], "中国大陆");
}

// The limit lies between one and two characters: "1" hides the icon, "12" shows it.
TEST(FieldRules, ClearIconShowsFromTheSecondCharacter) {
    EXPECT_FALSE(app::showsClearIcon(""));
    EXPECT_FALSE(app::showsClearIcon("1"));
    EXPECT_TRUE(app::showsClearIcon("12"));
    EXPECT_TRUE(app::showsClearIcon("13800000000"));
}

// Only emptiness counts: one character in each field is enough, and either field being empty
// disables the button.
TEST(FieldRules, LoginNeedsBothPhoneAndPassword) {
    struct Case {
        const char* phone;
        const char* password;
        bool enabled;
    };
    const Case cases[] = {
        {"", "", false},
        {"13800000000", "", false},
        {"", "secret", false},
        {"1", "s", true},  // the format is checked by the tap, not by the button
        {"13800000000", "secret", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::loginEnabled(c.phone, c.password), c.enabled)
            << c.phone << " / " << c.password;
    }
}

// A login answer as the server sends it; tests take parts away or spoil them.
Json goodAnswer() {
    // Parsed anew on each call, so a test can change its copy without affecting another. "isAdmin"
    // is set to 1 on purpose, so that a test can show it is ignored.
    return Json::parse(R"({"code":0,"msg":"登录成功","data":{
        "user":{"ID":3,"uuid":"u-1","userName":"13800000000","nickName":"Nick","headerImg":"h.png",
                "authorityId":888,"enable":1,"isAdmin":1},
        "token":"tok-1","expiresAt":1}})");
}

TEST(SignedInUserFromAnswer, TakesTheUserOfASuccess) {
    const auto user = app::signedInUserFromAnswer(goodAnswer());
    // Fatal, since the optional is dereferenced in the lines below.
    ASSERT_TRUE(user);
    EXPECT_FALSE(user->unregistered);
    EXPECT_EQ(user->appToken, "tok-1");
    EXPECT_EQ(user->userName, "13800000000");
    EXPECT_EQ(user->nickName, "Nick");
    EXPECT_EQ(user->userPhoto, "h.png");
    // The uid comes from "uuid", not from the numeric "ID" of 3.
    EXPECT_EQ(user->uid, "u-1");
    EXPECT_EQ(user->authorityId, 888);
    // The status is the answer's "enable" value under another name.
    EXPECT_EQ(user->status, 1);
    EXPECT_FALSE(user->isAdmin);  // the answer's mark is not taken over
    // Compared as text, so the names, order and types of the keys all count. Adjacent raw strings
    // join into one line, and there is no "isAdmin" key in it.
    EXPECT_EQ(app::writeSignInLogin(*user).dump(),
              R"({"unregistered":false,"appToken":"tok-1","nickName":"Nick",)"
              R"("userName":"13800000000","userPhoto":"h.png","uid":"u-1","authorityId":888,)"
              R"("status":1})");
}

// The code has to be the integer 0: "0", 0.0 and false are refused like 7 or 200. The token has to
// be text that is not empty, and a user field of the wrong type spoils the whole answer.
TEST(SignedInUserFromAnswer, AnythingButAWellFormedSuccessIsNoLogin) {
    struct Case {
        const char* what;
        // Changes the answer in place, one defect per row.
        std::function<void(Json&)> spoil;
    };
    const Case cases[] = {
        {"code 7", [](Json& a) { a["code"] = 7; }},
        {"code 200", [](Json& a) { a["code"] = 200; }},
        {"code as text", [](Json& a) { a["code"] = "0"; }},
        {"code as fraction", [](Json& a) { a["code"] = 0.0; }},
        {"code false", [](Json& a) { a["code"] = false; }},
        {"no code", [](Json& a) { a.erase("code"); }},
        {"no data", [](Json& a) { a.erase("data"); }},
        {"data null", [](Json& a) { a["data"] = nullptr; }},
        {"data a list", [](Json& a) { a["data"] = Json::array(); }},
        {"no token", [](Json& a) { a["data"].erase("token"); }},
        {"empty token", [](Json& a) { a["data"]["token"] = ""; }},
        {"token a number", [](Json& a) { a["data"]["token"] = 5; }},
        {"no user", [](Json& a) { a["data"].erase("user"); }},
        {"user null", [](Json& a) { a["data"]["user"] = nullptr; }},
        {"user a text", [](Json& a) { a["data"]["user"] = "13800000000"; }},
        {"authorityId a text", [](Json& a) { a["data"]["user"]["authorityId"] = "888"; }},
        {"uuid a number", [](Json& a) { a["data"]["user"]["uuid"] = 7; }},
    };
    for (const Case& c : cases) {
        // A fresh answer for each row, so that defects do not add up.
        Json answer = goodAnswer();
        c.spoil(answer);
        EXPECT_FALSE(app::signedInUserFromAnswer(answer)) << c.what;
    }
    // An answer that is not an object at all is also just no login, not an exception.
    EXPECT_FALSE(app::signedInUserFromAnswer(Json::array()));
    EXPECT_FALSE(app::signedInUserFromAnswer(Json()));
}

TEST(SignedInUserFromAnswer, UserKeysMayBeAbsent) {
    Json answer = goodAnswer();
    // The user object has to be there, but it may be empty. An absent key is stored as null,
    // whereas a present key of the wrong type, such as a numeric uuid, is refused above.
    answer["data"]["user"] = Json::object();
    const auto user = app::signedInUserFromAnswer(answer);
    ASSERT_TRUE(user);
    EXPECT_EQ(app::writeSignInLogin(*user).dump(),
              R"({"unregistered":false,"appToken":"tok-1","nickName":null,"userName":null,)"
              R"("userPhoto":null,"uid":null,"authorityId":null,"status":null})");
}

// The presence of the "type" key decides, not its value: empty text, null and even "registry" all
// select retrieval.
TEST(PageMethod, OnlyAnAbsentTypeSelectsRegistration) {
    struct Case {
        const char* what;
        QVariantMap params;
        app::PageMethod method;
    };
    const Case cases[] = {
        {"no parameters", {}, app::PageMethod::registry},
        {"another key", {{"mode", "forgetPassword"}}, app::PageMethod::registry},
        {"forgetPassword", {{"type", "forgetPassword"}}, app::PageMethod::forgetpassword},
        {"empty text", {{"type", ""}}, app::PageMethod::forgetpassword},
        {"registry", {{"type", "registry"}}, app::PageMethod::forgetpassword},
        {"null", {{"type", QVariant()}}, app::PageMethod::forgetpassword},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::pageMethodFor(c.params), c.method) << c.what;
    }
    EXPECT_EQ(app::pageMethodText(app::PageMethod::registry), "PageMethod.registry");
    EXPECT_EQ(app::pageMethodText(app::PageMethod::forgetpassword), "PageMethod.forgetpassword");
    EXPECT_EQ(app::pageTitle(app::PageMethod::registry), "注册账号");
    EXPECT_EQ(app::pageTitle(app::PageMethod::forgetpassword), "找回密码");
}

// 60 is the idle value and not the first second shown; a countdown shows 59 to 0. At 0 the button
// is still disabled.
TEST(SmsButton, IdleAtSixtyCountingOtherwise) {
    EXPECT_EQ(app::smsButtonLabel(60), "获取短信验证码");
    EXPECT_TRUE(app::smsButtonEnabled(60));
    EXPECT_EQ(app::smsButtonLabel(59), "59 s 后可以重试");
    EXPECT_FALSE(app::smsButtonEnabled(59));
    EXPECT_EQ(app::smsButtonLabel(0), "0 s 后可以重试");
    EXPECT_FALSE(app::smsButtonEnabled(0));
}

// The order is phone, password, code, consent, and a single problem is reported even when several
// exist.
TEST(FirstSubmitProblem, ChecksInOrderAndReportsTheFirstFailure) {
    struct Case {
        app::RegisterForm form;
        // Without a value the form may be submitted.
        std::optional<QString> problem;
    };
    // The emoji rows show that the password length is counted in whole characters. Each emoji
    // takes two UTF-16 units, so five have a QString size of 10 and still fail the minimum of six,
    // while six pass. The code only has to be non-empty, as the row with "x" shows.
    const Case cases[] = {
        // Everything wrong: the phone is reported first, and so on down the list.
        {{"", "", "", false}, "手机号填写不正确"},
        {{"1380000000", "abcdef", "123456", true}, "手机号填写不正确"},
        {{"13800000000", "", "", false}, "密码填写不正确(至少6位)"},
        {{"13800000000", "abcde", "123456", true}, "密码填写不正确(至少6位)"},
        {{"13800000000", "😀😀😀😀😀", "123456", true}, "密码填写不正确(至少6位)"},
        {{"13800000000", "abcdef", "", false}, "短信验证码填写不正确"},
        {{"13800000000", "      ", "", true}, "短信验证码填写不正确"},  // any 6 characters
        {{"13800000000", "abcdef", "1", false}, "请勾选同意用户协议隐私政策"},
        {{"12345678", "abcdef", "x", true}, std::nullopt},
        {{"13800000000", "😀😀😀😀😀😀", "123456", true}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::firstSubmitProblem(c.form), c.problem)
            << c.form.phone.toStdString() << " / " << c.form.password.toStdString() << " / "
            << c.form.smsCode.toStdString() << " / " << c.form.agreed;
    }
}

}  // namespace
