// The account pages' rules that need no server: what they show, what they accept, the deletion
// notice, the stored nickname and which refresh answers count as a login.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/pages/account/settings/AccountFieldRules.h"
#include "app/pages/account/settings/DeletionNotice.h"
#include "app/pages/account/settings/LoginRefresh.h"
#include "app/pages/account/settings/StoredLogin.h"

namespace {

using app::Json;
using app::LoginUser;

// Builds a signed-in user holding just the three fields the display rules read. An argument of {}
// leaves that field without a value, which is different from an empty string: the fallbacks below
// depend on that difference.
LoginUser userWith(std::optional<std::string> userName, std::optional<std::string> nickName,
                   std::optional<std::string> uid) {
    LoginUser user;
    user.unregistered = false;
    user.userName = std::move(userName);
    user.nickName = std::move(nickName);
    user.uid = std::move(uid);
    return user;
}

// The account name has no substitute. A user with a nickname and a uid but no userName still shows
// "--", the same as a default-constructed user.
TEST(AccountFieldRules, ShownAccountNameFallsBackToDashes) {
    EXPECT_EQ(app::shownUserName(userWith("13800000000", {}, {})), QStringLiteral("13800000000"));
    EXPECT_EQ(app::shownUserName(userWith({}, "名字", "uid")), QStringLiteral("--"));
    EXPECT_EQ(app::shownUserName(LoginUser{}), QStringLiteral("--"));
}

// The nickname is shown if there is one, otherwise the first eight characters of the uid,
// otherwise "--". For example "1a2b3c4d-5e6f" gives "1a2b3c4d", and the five characters of "1a2b3"
// are shown whole because a shorter uid is neither padded nor refused.
TEST(AccountFieldRules, ShownNicknameFallsBackToTheStartOfTheUserId) {
    struct Case {
        // Optional, so that a row can tell a missing nickname ({}) from an empty one
        // (std::string()). The first falls back to the uid, the second is shown as it is.
        std::optional<std::string> nickName;
        std::optional<std::string> uid;
        const char* shown;
    };
    const Case cases[] = {
        {"小明", "1a2b3c4d-5e6f", "小明"},
        {std::string(), "1a2b3c4d-5e6f", ""},  // an empty nickname is still a nickname
        {{}, "1a2b3c4d-5e6f", "1a2b3c4d"},
        {{}, "1a2b3c4d", "1a2b3c4d"},
        {{}, "1a2b3", "1a2b3"},
        {{}, {}, "--"},
    };
    for (const Case& c : cases) {
        // The uid is printed on failure to tell which row broke, since the rows share one
        // assertion.
        EXPECT_EQ(app::shownNickname(userWith({}, c.nickName, c.uid)), QString::fromUtf8(c.shown))
            << c.uid.value_or("(no uid)");
    }
}

TEST(AccountFieldRules, EntriesOfOneToFortyCharactersAreAccepted) {
    EXPECT_FALSE(app::isAcceptableEntry(QString()));
    EXPECT_TRUE(app::isAcceptableEntry(QStringLiteral("x")));
    // Both sides of the upper limit use a character that takes three bytes in UTF-8. Forty of them
    // are 120 bytes and must still pass, so the limit has to count characters and not encoded
    // bytes.
    EXPECT_TRUE(app::isAcceptableEntry(QString(40, QChar(u'名'))));
    EXPECT_FALSE(app::isAcceptableEntry(QString(41, QChar(u'名'))));
}

// Title and text are decided separately: the title comes from "code" alone and the text from "msg"
// alone, so a bad value in one must not disturb the other.
TEST(DeletionNotice, TitleFollowsTheCodeAndTheTextIsTheMessage) {
    struct Case {
        Json answer;
        app::DeletionNotice expected;
    };
    // Only the number 0 is a success. The text "0" and a missing code both give the failure title.
    // A msg that is absent, null or a number such as 12 gives an empty text and is not converted,
    // while the title still follows the code.
    const Case cases[] = {
        {{{"code", 0}, {"msg", "注销成功"}}, {"操作成功", "注销成功"}},
        {{{"code", 0}}, {"操作成功", ""}},
        {{{"code", 7}, {"msg", "操作失败"}}, {"失败", "操作失败"}},
        {{{"code", 500}, {"msg", nullptr}}, {"失败", ""}},
        {{{"code", "0"}, {"msg", "text code"}}, {"失败", "text code"}},
        {{{"msg", "no code"}}, {"失败", "no code"}},
        {{{"code", 0}, {"msg", 12}}, {"操作成功", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::deletionNoticeFor(c.answer), c.expected) << c.answer.dump();
    }
}

TEST(StoredLogin, NicknameIsReplacedAndTheOtherKeysKeepTheirOrder) {
    const Json stored{{"unregistered", false}, {"appToken", "t"}, {"nickName", "旧"}, {"uid", "u"}};
    // Compares the dumped text, so the keys must come out in the same sequence as well as with the
    // same values.
    EXPECT_EQ(app::withNickname(stored, QStringLiteral("新")).dump(),
              (Json{{"unregistered", false}, {"appToken", "t"}, {"nickName", "新"}, {"uid", "u"}})
                  .dump());
    // A stored login that has no nickname yet gets the key added.
    EXPECT_EQ(app::withNickname(Json{{"appToken", "t"}}, QStringLiteral("新")),
              (Json{{"appToken", "t"}, {"nickName", "新"}}));
}

// storeNickname returns true even when no login is stored and nothing is written. A true result
// therefore does not mean that a nickname is now on disk.
TEST(StoredLogin, NicknameIsWrittenOnlyIntoAStoredLogin) {
    QTemporaryDir dir;
    QString error;
    auto prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
    ASSERT_TRUE(prefs);
    EXPECT_TRUE(app::storeNickname(*prefs, QStringLiteral("新")));
    EXPECT_FALSE(prefs->getJson(app::prefs_keys::kLoginData));  // signed out: nothing appears

    // The same call on the same preferences now has a login to change. It adds the nickname and
    // leaves the flag and the token as they were.
    prefs->setJson(app::prefs_keys::kLoginData, Json{{"unregistered", false}, {"appToken", "t"}});
    EXPECT_TRUE(app::storeNickname(*prefs, QStringLiteral("新")));
    EXPECT_EQ(*prefs->getJsonObject(app::prefs_keys::kLoginData),
              (Json{{"unregistered", false}, {"appToken", "t"}, {"nickName", "新"}}));
    EXPECT_EQ(app::storedLoginToken(*prefs), "t");
}

// The account, password and area code must all be present and all be strings. A missing area code,
// a numeric account or an array instead of an object gives no credentials at all, never a partly
// filled set.
TEST(LoginRefreshRules, CredentialsNeedThreeTexts) {
    EXPECT_EQ(app::readRefreshCredentials(
                  Json{{"account", "13800000000"}, {"password", "pw"}, {"areaCode", "86"}}),
              (app::RefreshCredentials{"13800000000", "pw", "86"}));
    EXPECT_FALSE(app::readRefreshCredentials(Json{{"account", "1"}, {"password", "pw"}}));
    // The digits match the accepted account above, but as a number they are refused. The LL suffix
    // is there because the value does not fit in 32 bits.
    EXPECT_FALSE(app::readRefreshCredentials(
        Json{{"account", 13800000000LL}, {"password", "pw"}, {"areaCode", "86"}}));
    EXPECT_FALSE(app::readRefreshCredentials(Json::array()));
}

// The login as the preferences keep it: one flat object with the token beside the user's fields.
// The rows of the rejection test each start from this form or from the sign-in form.
Json storedForm() {
    return Json{{"unregistered", false},     {"appToken", "tok"}, {"nickName", "名"},
                {"userName", "13800000000"}, {"userPhoto", ""},   {"uid", "u-1"},
                {"authorityId", 888},        {"status", 1}};
}

// The same login as a sign-in answer carries it. The token is outside the nested user object, and
// headerImg, uuid and enable stand where the stored form has userPhoto, uid and status. Keep the
// values equal to those in storedForm, because the next test compares the users read from both.
Json signInForm() {
    return Json{{"token", "tok"},
                {"user",
                 {{"nickName", "名"},
                  {"userName", "13800000000"},
                  {"headerImg", ""},
                  {"uuid", "u-1"},
                  {"authorityId", 888},
                  {"enable", 1}}}};
}

TEST(LoginRefreshRules, BothLoginFormsGiveTheSameUser) {
    const auto fromStored = app::refreshedLogin(Json{{"code", 0}, {"data", storedForm()}});
    const auto fromSignIn = app::refreshedLogin(Json{{"code", 0}, {"data", signInForm()}});
    ASSERT_TRUE(fromStored);
    ASSERT_TRUE(fromSignIn);
    EXPECT_EQ(*fromStored, *fromSignIn);
    EXPECT_EQ(fromStored->appToken, "tok");
    // Writing the user back gives the stored form again, so a login read from either shape is
    // saved in one shape.
    EXPECT_EQ(app::writeSignInLogin(*fromStored), (Json{{"unregistered", false},
                                                        {"appToken", "tok"},
                                                        {"nickName", "名"},
                                                        {"userName", "13800000000"},
                                                        {"userPhoto", ""},
                                                        {"uid", "u-1"},
                                                        {"authorityId", 888},
                                                        {"status", 1}}));
}

// The previous test shows that both unchanged forms are accepted, so the single thing altered in a
// row is what gets it refused.
TEST(LoginRefreshRules, AnythingElseIsNoLogin) {
    // Takes the data by value and changes only that copy. Passing nullptr leaves the key in place
    // with a JSON null, so the "no token" row tests a null token and not an absent key.
    auto with = [](Json data, const char* key, Json value) {
        data[key] = std::move(value);
        return data;
    };
    const std::pair<const char*, Json> answers[] = {
        {"code 7", Json{{"code", 7}, {"data", storedForm()}}},
        {"code as text", Json{{"code", "0"}, {"data", storedForm()}}},
        {"no code", Json{{"data", storedForm()}}},
        {"no data", Json{{"code", 0}}},
        {"data null", Json{{"code", 0}, {"data", nullptr}}},
        {"data a list", Json{{"code", 0}, {"data", Json::array({storedForm()})}}},
        {"empty token", Json{{"code", 0}, {"data", with(storedForm(), "appToken", "")}}},
        {"no token", Json{{"code", 0}, {"data", with(storedForm(), "appToken", nullptr)}}},
        {"placeholder user", Json{{"code", 0}, {"data", with(storedForm(), "unregistered", true)}}},
        {"no unregistered flag",
         Json{{"code", 0}, {"data", Json{{"appToken", "tok"}, {"userName", "1"}}}}},
        {"wrong type", Json{{"code", 0}, {"data", with(storedForm(), "status", "1")}}},
        {"sign-in form without user",
         Json{{"code", 0}, {"data", with(signInForm(), "user", "none")}}},
        {"sign-in form, empty token", Json{{"code", 0}, {"data", with(signInForm(), "token", "")}}},
    };
    for (const auto& [name, answer] : answers) {
        EXPECT_FALSE(app::refreshedLogin(answer)) << name;
    }
}

}  // namespace
