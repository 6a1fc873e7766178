// The nickname page's change request against the real server, and where the new nickname is kept.
#include <gtest/gtest.h>

#include "app/core/api/Endpoints.h"
#include "app/pages/account/settings/EditNicknameController.h"
#include "tests/pages/account/settings/account_settings_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::EditNicknameController;
using app::Json;
using tmtest::await;

// Opens the nickname page on top of the settings page for a signed-in user. A successful change
// therefore leaves "/home" and "/setting" on the stack, and a failed one leaves "/edit-nickname"
// as the current route.
class NicknameChange : public tmtest::AccountSettingsFixture {
protected:
    void SetUp() override {
        AccountSettingsFixture::SetUp();
        signInAsApp();
        ASSERT_TRUE(router->toNamed("/setting"));
        ASSERT_TRUE(router->toNamed("/edit-nickname"));
        // The registry hands out the controller that belongs to the open route. Don't use the
        // pointer after a successful change, because the page has closed and its controller may be
        // deleted.
        page = registry.find<EditNicknameController>();
        ASSERT_NE(page, nullptr);
    }
    Json storedLogin() {
        // Without a stored login this gives a null Json, so looking up a key yields null and the
        // comparison fails normally instead of reading an empty optional.
        return prefs->getJsonObject(app::prefs_keys::kLoginData).value_or(Json());
    }
    // The nickname the server keeps for the account.
    std::string serverNickname() {
        // Asks the server directly, which shows what it has really kept whatever the app holds. No
        // answer gives an empty string.
        const auto answer = await(app::api::getUserInfo(*client));
        return answer ? (*answer)["data"]["userInfo"]["nickName"].get<std::string>() : "";
    }

    EditNicknameController* page = nullptr;
};

TEST_F(NicknameChange, OpensEmpty) {
    EXPECT_TRUE(page->nickName().isEmpty());
}

TEST_F(NicknameChange, AcceptedNicknameIsKeptAndSurvivesARestart) {
    const QString nickName = QStringLiteral("新昵称");
    page->setNickName(nickName);
    await(page->submitChange());

    const auto sent = requestsTo("/api/account/changeUserInfo");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "GET");
    // The parameter name is part of what the server expects, so its spelling is checked exactly as
    // it is sent.
    EXPECT_EQ(sent[0]["query"], (Json{{"newNikeName", "新昵称"}}));
    // The new nickname has to reach three places: the in-memory user, the stored login and the
    // server. Each is checked by itself, since one could be updated without the others.
    EXPECT_EQ(appController->loginUser().nickName, "新昵称");
    EXPECT_EQ(storedLogin()["nickName"], "新昵称");
    EXPECT_EQ(toastTexts(), QStringList({"修改成功!"}));
    EXPECT_EQ(router->stack(), QStringList({"/home", "/setting"}));
    EXPECT_EQ(serverNickname(), "新昵称");

    // A new run reads the stored login.
    app::AppController restarted(*prefs, nullptr);
    // Reads only from the preferences, so a nickname that was changed just in memory would be
    // missing here.
    restarted.loadLoginUser();
    EXPECT_TRUE(restarted.loggedIn());
    EXPECT_EQ(restarted.loginUser().nickName, "新昵称");
    EXPECT_EQ(restarted.loginUser().userName, kPhone);
}

TEST_F(NicknameChange, FortyCharactersAreSent) {
    // Forty is the longest entry accepted; the test below tries 41.
    const QString nickName(40, QChar(u'名'));
    page->setNickName(nickName);
    await(page->submitChange());
    EXPECT_EQ(requestsTo("/api/account/changeUserInfo").size(), 1u);
    EXPECT_EQ(appController->loginUser().nickName, nickName.toStdString());
}

TEST_F(NicknameChange, OutOfBoundsEntriesAreClearedAndNotSent) {
    for (const QString& entry : {QString(), QString(41, QChar(u'名'))}) {
        // Toasts pile up over the test, so without this the second entry would see two messages
        // where one is expected.
        toasts->clear();
        page->setNickName(entry);
        await(page->submitChange());
        EXPECT_EQ(toastTexts(), QStringList({"i:昵称不符合规范，请重新输入"})) << entry.size();
        EXPECT_TRUE(page->nickName().isEmpty());
    }
    // Holds for both entries together, as nothing in the loop clears the request log.
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(router->currentRoute(), QStringLiteral("/edit-nickname"));
}

TEST_F(NicknameChange, AnAnswerOtherThan200ChangesNothing) {
    // One page serves all three faults, because a failed change leaves it open.
    for (const char* fault : {"code7", "code500", "http500"}) {
        setFault("account/changeUserInfo", fault);
        const Json before = storedLogin();
        page->setNickName(QStringLiteral("不会生效"));
        await(page->submitChange());
        // The nickname the account had when the test signed in.
        EXPECT_EQ(appController->loginUser().nickName, "用户0000") << fault;
        EXPECT_EQ(storedLogin(), before) << fault;
        EXPECT_EQ(router->currentRoute(), QStringLiteral("/edit-nickname")) << fault;
        // A refused change keeps the typed text, unlike an out-of-bounds entry, which is cleared.
        EXPECT_EQ(page->nickName(), QStringLiteral("不会生效")) << fault;
        // Looks only for the success text, so that an error toast shown for some of the faults
        // does not matter.
        EXPECT_FALSE(toastTexts().contains(QStringLiteral("修改成功!"))) << fault;
    }
}

// signInAsApp stores a login but no credentials; only storeCredentials adds those. The change must
// succeed without them.
TEST_F(NicknameChange, WithoutStoredCredentialsNoSilentReLoginIsSent) {
    page->setNickName(QStringLiteral("新昵称"));
    await(page->submitChange());
    EXPECT_EQ(storedLogin()["nickName"], "新昵称");
    // A round trip after the change: a re-login started with it would have reached the server.
    EXPECT_EQ(serverNickname(), "新昵称");
    EXPECT_TRUE(requestsTo("/api/app/login/appRegister").empty());
}

TEST_F(NicknameChange, WithStoredCredentialsTheLoginIsRefreshedInTheBackground) {
    storeCredentials();
    const Json before = storedLogin();
    page->setNickName(QStringLiteral("新昵称"));
    await(page->submitChange());
    // The page has closed; the refresh finishes on its own.
    EXPECT_EQ(router->stack(), QStringList({"/home", "/setting"}));
    // submitChange does not wait for the re-login, so the test waits until the stored token
    // differs from the earlier one. Checking the stored login straight away could still find the
    // old one.
    ASSERT_TRUE(tmtest::waitUntil([&] { return storedLogin()["appToken"] != before["appToken"]; }));
    const auto sent = requestsTo("/api/app/login/appRegister");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(header(sent[0], "x-token"));
    const Json refreshed = storedLogin();
    // The refresh replaces the stored login with the one the server answers. The new nickname is
    // still there because the server had accepted the change before the re-login was sent.
    EXPECT_EQ(refreshed["nickName"], "新昵称");
    EXPECT_EQ(refreshed["userName"], kPhone);
    EXPECT_EQ(refreshed["unregistered"], false);
}

TEST_F(NicknameChange, ASecondTapWhileSendingIsIgnored) {
    page->setNickName(QStringLiteral("新昵称"));
    auto first = page->submitChange();
    // The first change is still under way, so this call must finish without sending. Both are
    // awaited before counting, to catch a late second request.
    await(page->submitChange());
    await(std::move(first));
    EXPECT_EQ(requestsTo("/api/account/changeUserInfo").size(), 1u);
    // Had both taps succeeded, a second page could have been closed and "/setting" would be gone.
    EXPECT_EQ(router->stack(), QStringList({"/home", "/setting"}));
}

}  // namespace
