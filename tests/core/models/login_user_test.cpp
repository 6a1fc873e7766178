// The signed-in user: its stored forms, and the user built from a login answer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/core/models/AccountModels.h"

namespace {

using app::Json;
using app::LoginUser;

// Mixes set and absent fields, so the tests using it see both real values and nulls in the stored
// forms.
LoginUser partlyFilledUser() {
    LoginUser user;
    user.unregistered = false;
    user.appToken = "tok-1";
    user.nickName = "Ann";
    user.uid = "u-12";
    user.status = 1;
    user.authorityId = 888;
    return user;  // no photo, user name or administrator mark
}

TEST(LoginUserStore, WrittenUserReadsBackAsTheSameRecord) {
    // The default user covers the case where no optional field is set.
    for (const LoginUser& user : {LoginUser{}, partlyFilledUser()}) {
        const Json written = app::writeRecord(user);
        EXPECT_TRUE(written["isAdmin"].is_null());
        // Goes through text and back, as a stored record would, instead of handing over the JSON
        // value in memory.
        const auto read = app::readRecord<LoginUser>(Json::parse(written.dump()));
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(*read.value, user) << written.dump();
    }
}

TEST(LoginUserStore, MapWithoutUnregisteredIsRefused) {
    Json stored = app::writeRecord(partlyFilledUser());
    // Erasing the key differs from storing null under it. This field is required, unlike isAdmin,
    // which the sign-in form below leaves out and still reads back.
    stored.erase("unregistered");
    const auto read = app::readRecord<LoginUser>(stored);
    EXPECT_FALSE(read);
    // The error starts with the key that failed, so the cause can be told from the text alone.
    EXPECT_EQ(read.error, "unregistered: missing");
}

TEST(LoginUserStore, SignInMapHasItsOwnOrderAndNoAdministratorMark) {
    // This form puts authorityId before status, and comparing the dumped text makes that order
    // part of the check. Absent fields such as userName are still written as null; only isAdmin
    // has no key at all.
    const Json stored = app::writeSignInLogin(partlyFilledUser());
    EXPECT_EQ(stored.dump(),
              R"({"unregistered":false,"appToken":"tok-1","nickName":"Ann","userName":null,)"
              R"("userPhoto":null,"uid":"u-12","authorityId":888,"status":1})");
    const auto read = app::readRecord<LoginUser>(stored);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read.value, partlyFilledUser());
}

// The names differ from those of the stored user: token becomes appToken, uuid becomes uid,
// headerImg becomes userPhoto and enable becomes status. The numeric ID, expiresAt and the nested
// authority map do not reach the result.
const char* const kGoodAnswerData = R"({
    "token": "tok-abc",
    "expiresAt": 1700000000000,
    "user": {"ID": 12, "uuid": "u-12", "userName": "13800000000", "nickName": "Ann",
             "headerImg": "https://img.example/a.png", "authorityId": 888, "enable": 1,
             "authority": {"authorityId": 888}}})";

TEST(LoginAnswer, GoodAnswerGivesTheStoredUser) {
    const auto user = app::loginUserFromLoginData(Json::parse(kGoodAnswerData));
    ASSERT_TRUE(user);
    LoginUser expected;
    // The answer has no such key; a successful conversion sets it to false itself.
    expected.unregistered = false;
    expected.appToken = "tok-abc";
    expected.nickName = "Ann";
    expected.userName = "13800000000";
    expected.userPhoto = "https://img.example/a.png";
    expected.uid = "u-12";
    expected.authorityId = 888;
    expected.status = 1;
    EXPECT_EQ(*user, expected);
    EXPECT_EQ(app::writeSignInLogin(*user).dump(),
              R"({"unregistered":false,"appToken":"tok-abc","nickName":"Ann",)"
              R"("userName":"13800000000","userPhoto":"https://img.example/a.png","uid":"u-12",)"
              R"("authorityId":888,"status":1})");
}

// A null nickName and a missing uuid end the same way, as absent fields, and neither makes the
// answer fail. Only the token and the user map are needed.
TEST(LoginAnswer, UserKeysTheAnswerLeavesOutStayAbsent) {
    const auto user =
        app::loginUserFromLoginData(Json::parse(R"({"token": "t", "user": {"nickName": null}})"));
    ASSERT_TRUE(user);
    EXPECT_FALSE(user->unregistered);
    EXPECT_EQ(user->appToken, "t");
    EXPECT_FALSE(user->nickName || user->userPhoto || user->uid || user->status);
}

struct RefusedAnswer {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters
    // and digits.
    const char* name;
    const char* data;
};

// Test names in failure reports instead of raw bytes.
void PrintTo(const RefusedAnswer& c, std::ostream* os) {
    *os << c.name;
}

class LoginAnswerRefused : public ::testing::TestWithParam<RefusedAnswer> {};

// The data must be valid JSON, since a parse error would throw before the function under test is
// reached.
TEST_P(LoginAnswerRefused, GivesNoUser) {
    EXPECT_FALSE(app::loginUserFromLoginData(Json::parse(GetParam().data)).has_value());
}

// Three rules are covered: the token must be a non-empty text, the user must be a map, and a user
// field that is present must have the right type. So authorityId as the text "888" is refused, not
// converted, and one bad field rejects the whole answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoginAnswerRefused,
    ::testing::Values(RefusedAnswer{"MissingToken", R"({"user": {"nickName": "Ann"}})"},
                      RefusedAnswer{"NullToken", R"({"token": null, "user": {"nickName": "Ann"}})"},
                      RefusedAnswer{"EmptyToken", R"({"token": "", "user": {"nickName": "Ann"}})"},
                      RefusedAnswer{"NumberToken", R"({"token": 5, "user": {"nickName": "Ann"}})"},
                      RefusedAnswer{"MissingUser", R"({"token": "t"})"},
                      RefusedAnswer{"TextUser", R"({"token": "t", "user": "Ann"})"},
                      RefusedAnswer{"ListUser", R"({"token": "t", "user": []})"},
                      RefusedAnswer{"TextAuthorityId",
                                    R"({"token": "t", "user": {"authorityId": "888"}})"},
                      RefusedAnswer{"BooleanEnable", R"({"token": "t", "user": {"enable": true}})"},
                      RefusedAnswer{"NumberNickName", R"({"token": "t", "user": {"nickName": 5}})"},
                      RefusedAnswer{"NumberUuid", R"({"token": "t", "user": {"uuid": 12}})"},
                      RefusedAnswer{"DataNotObject", R"(["t"])"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
