/*
 * Pins down two pure rules: which name is shown for a user and which menu entries that user gets.
 * Both take a LoginUser built by the helper below, so neither needs a server, stored preferences
 * or a controller.
 */
#include <gtest/gtest.h>

#include "app/pages/mine/MineRules.h"

namespace {

using app::LoginUser;

// Leaving out isAdmin gives a user whose administrator flag is absent, which is not the same value
// as 0.
LoginUser user(std::optional<std::string> nickName, std::optional<std::string> uid,
               std::optional<std::int64_t> isAdmin = std::nullopt) {
    LoginUser u;
    u.unregistered = false;
    u.nickName = std::move(nickName);
    u.uid = std::move(uid);
    u.isAdmin = isAdmin;
    return u;
}

struct NameCase {
    bool loggedIn;
    LoginUser user;
    QString expected;
};

class MineDisplayName : public ::testing::TestWithParam<NameCase> {};

TEST_P(MineDisplayName, Table) {
    EXPECT_EQ(app::mineDisplayName(GetParam().loggedIn, GetParam().user), GetParam().expected);
}

// Signed in, the nickname wins, then the first eight characters of the uid: "0123456789ab" gives
// "01234567". A shorter uid such as "abc" is shown whole, and with neither value the name is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MineDisplayName,
    ::testing::Values(NameCase{false, LoginUser{}, "未登录（点击登录）"},
                      // A stored nickname does not show while signed out.
                      NameCase{false, user("老王", "abc"), "未登录（点击登录）"},
                      NameCase{true, user("老王", "0123456789ab"), "老王"},
                      NameCase{true, user(std::nullopt, "0123456789ab"), "01234567"},
                      NameCase{true, user(std::nullopt, "abc"), "abc"},
                      NameCase{true, user(std::nullopt, std::nullopt), ""}));

TEST(MineMenuEntries, FiveEntriesForAnOrdinaryUser) {
    // An absent flag and a flag of 0 have to give the same five entries.
    for (const auto isAdmin : {std::optional<std::int64_t>(), std::optional<std::int64_t>(0)}) {
        const auto entries = app::mineMenuEntries(user("n", "u", isAdmin));
        ASSERT_EQ(entries.size(), 5u);
        EXPECT_EQ(entries[0].label, "使用记录");
        EXPECT_EQ(entries[0].route, "/use-records");
        EXPECT_EQ(entries[1].route, "/customer-service");
        EXPECT_EQ(entries[2].route, "/feedback");
        EXPECT_EQ(entries[3].route, "/about-us");
        EXPECT_EQ(entries[4].label, "使用协议");
        EXPECT_EQ(entries[4].route, "/agreement?type=user");
    }
}

TEST(MineMenuEntries, AdministratorGetsTheAdminEntryLast) {
    const auto entries = app::mineMenuEntries(user("n", "u", 1));
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries.back().label, "管理员");
    EXPECT_EQ(entries.back().route, "/admin");
}

}  // namespace
