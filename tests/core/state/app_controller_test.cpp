/*
 * Checks how AppController derives its login state, user record and privacy flag from stored
 * preferences, and what it writes back to them. Each test gets a fresh preferences file in its own
 * temporary directory, seeds it through prefs and then drives the controller, so the seeding has
 * to come before the load call. The login and privacy tables hold raw stored text, which lets them
 * include broken JSON and values of the wrong type. Logout is checked against a real Router,
 * because it changes the route stack as well as the stored login.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/core/routing/Router.h"
#include "app/core/state/AppController.h"

namespace {

using app::AppController;
using app::Json;

class AppControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        // A fatal failure here ends SetUp before the next line dereferences prefs, and gtest then
        // skips the test body.
        ASSERT_TRUE(prefs);
        controller = std::make_unique<AppController>(*prefs, nullptr);
    }
    // Members are destroyed in reverse order: first the controller, then the preferences it was
    // built on, and the directory holding the file last.
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    std::unique_ptr<AppController> controller;
};

TEST_F(AppControllerTest, NothingStoredLeavesTheInitialUserAndNotifiesNoOne) {
    QSignalSpy refreshed(controller.get(), &AppController::refreshed);
    controller->loadLoginUser();
    EXPECT_FALSE(controller->loggedIn());
    EXPECT_EQ(controller->loginUser(), app::LoginUser{});
    EXPECT_TRUE(controller->loginUser().unregistered);
    EXPECT_EQ(refreshed.size(), 0);
}

struct LoginCase {
    const char* name;
    std::string stored;  // raw stored text
    bool loggedIn;
    // Read through the unregistered flag: the initial user has it true, while the rows that expect
    // a replacement store it as false.
    bool userReplaced;
};

class LoadLoginUser : public AppControllerTest, public ::testing::WithParamInterface<LoginCase> {};

// The two expectations are independent. A stored record without a token replaces the user and
// still does not count as a login.
TEST_P(LoadLoginUser, Table) {
    prefs->setString(app::prefs_keys::kLoginData, GetParam().stored);
    controller->loadLoginUser();
    EXPECT_EQ(controller->loggedIn(), GetParam().loggedIn);
    EXPECT_EQ(controller->loginUser().unregistered, !GetParam().userReplaced);
}

// A token alone is not enough: without "unregistered" the record is rejected and the initial user
// stays. One field of the wrong type, such as the number 7 for appToken, also rejects the whole
// record, including its valid fields. The last rows are broken JSON, and valid JSON that is not an
// object.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadLoginUser,
    ::testing::Values(
        LoginCase{"WithToken", R"({"unregistered":false,"uid":"u1","nickName":"n","appToken":"t"})",
                  true, true},
        LoginCase{"WithoutToken", R"({"unregistered":false,"uid":"u1","nickName":"n"})", false,
                  true},
        LoginCase{"WithoutUnregistered", R"({"uid":"u1","appToken":"t"})", false, false},
        LoginCase{"WrongFieldType", R"({"unregistered":false,"appToken":7})", false, false},
        LoginCase{"NotJson", "{broken", false, false}, LoginCase{"AList", "[1,2]", false, false},
        LoginCase{"AText", "\"appToken\"", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppControllerTest, LogoutForgetsTheLoginAndGoesHome) {
    app::ControllerRegistry registry;
    app::Router router(registry, {{"/home", {}, {}, {}, {}, {}}, {"/setting", {}, {}, {}, {}, {}}});
    router.offAllNamed("/home");
    // The stack is now /home, /setting, so the final check can tell going home from merely staying
    // on the current page.
    router.toNamed("/setting");
    controller->attachRouter(&router);
    prefs->setJson(app::prefs_keys::kLoginData,
                   Json{{"unregistered", false}, {"nickName", "老王"}, {"appToken", "t"}});
    controller->loadLoginUser();
    ASSERT_TRUE(controller->loggedIn());

    // Attached after the login has been loaded, so the one expected signal can only come from
    // logout.
    QSignalSpy loggedInChanged(controller.get(), &AppController::loggedInChanged);
    controller->logout();
    EXPECT_FALSE(controller->loggedIn());
    EXPECT_EQ(loggedInChanged.size(), 1);
    EXPECT_FALSE(prefs->getJson(app::prefs_keys::kLoginData));
    EXPECT_EQ(router.stack(), QStringList{"/home"});
    // The user record stays until the next stored login is loaded.
    EXPECT_EQ(controller->loginUser().nickName, "老王");
}

TEST_F(AppControllerTest, SetNicknameChangesTheUserAndRefreshes) {
    QSignalSpy refreshed(controller.get(), &AppController::refreshed);
    controller->setNickname("新名字");
    EXPECT_EQ(controller->loginUser().nickName, "新名字");
    // The map is a second view of the same user and has to show the new name too, even though no
    // login was ever loaded.
    EXPECT_EQ(controller->loginUserMap().value("nickName").toString(), "新名字");
    EXPECT_EQ(refreshed.size(), 1);
}

TEST_F(AppControllerTest, UpdateUserFromInfoStoresTheRoleWithTheLogin) {
    // Only three fields are stored, so the dump below shows that the update writes the whole
    // record and not just the changed role.
    prefs->setJson(app::prefs_keys::kLoginData,
                   Json{{"unregistered", false}, {"appToken", "t"}, {"authorityId", 1}});
    controller->loadLoginUser();
    app::UserInfo info;
    info.authorityId = 888;
    controller->updateUserFromInfo(info);
    const auto stored = prefs->getJsonObject(app::prefs_keys::kLoginData);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["authorityId"], 888);
    // The full record in its own key order, absent fields as null.
    EXPECT_EQ(stored->dump(),
              R"({"unregistered":false,"appToken":"t","nickName":null,"uid":null,"userPhoto":null,)"
              R"("status":null,"userName":null,"isAdmin":null,"authorityId":888})");

    // Updating without any info clears the role: the key stays in the stored record, but its value
    // goes from 888 to null.
    controller->updateUserFromInfo(std::nullopt);
    EXPECT_TRUE((*prefs->getJsonObject(app::prefs_keys::kLoginData))["authorityId"].is_null());
}

struct PrivacyCase {
    const char* name;
    std::optional<std::string> stored;  // raw stored text, nothing = absent
    bool show;
};

class PrivacyFlag : public AppControllerTest, public ::testing::WithParamInterface<PrivacyCase> {};

// The stored text is JSON, so "\"false\"" is the string false while a bare false is a boolean.
// Only that exact lower-case string hides the dialog; an absent, differently typed or unparsable
// value shows it.
TEST_P(PrivacyFlag, OnlyTheTextFalseMeansConsentGiven) {
    if (GetParam().stored) {
        prefs->setString(app::prefs_keys::kShowPrivacyDialog, *GetParam().stored);
    }
    EXPECT_EQ(controller->loadPrivacyFlag(), GetParam().show);
    // The loaded answer is also kept in the controller, as an optional that now holds a value.
    EXPECT_EQ(controller->showPrivacyDialog(), std::optional<bool>(GetParam().show));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivacyFlag,
                         ::testing::Values(PrivacyCase{"Absent", std::nullopt, true},
                                           PrivacyCase{"TextFalse", "\"false\"", false},
                                           PrivacyCase{"TextTrue", "\"true\"", true},
                                           PrivacyCase{"CapitalFalse", "\"False\"", true},
                                           PrivacyCase{"No", "\"no\"", true},
                                           PrivacyCase{"BooleanFalse", "false", true},
                                           PrivacyCase{"NotJson", "false!", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
