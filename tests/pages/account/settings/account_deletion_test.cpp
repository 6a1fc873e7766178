// The deletion of the account from the settings page, against the real server.
#include <gtest/gtest.h>

#include "app/pages/account/settings/AccountSettingsController.h"
#include "app/pages/mine/MineController.h"
#include "tests/pages/account/settings/account_settings_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::AccountSettingsController;
using tmtest::await;

// Every test starts signed in with "/setting" open over "/home", so a sign-out shows up as the
// stack shrinking to "/home".
class AccountDeletion : public tmtest::AccountSettingsFixture {
protected:
    void SetUp() override {
        AccountSettingsFixture::SetUp();
        signInAsApp();
        ASSERT_TRUE(router->toNamed("/setting"));
        settings = registry.find<AccountSettingsController>();
        ASSERT_NE(settings, nullptr);
        // Created before any deletion starts, so no signal is missed. The settings page closes its
        // dialog on this signal, which makes a count of 0 mean that the dialog stays open.
        finished =
            std::make_unique<QSignalSpy>(settings, &AccountSettingsController::deletionFinished);
    }
    void expectSignedOut() {
        EXPECT_EQ(router->stack(), QStringList({"/home"}));
        EXPECT_FALSE(prefs->getJson(app::prefs_keys::kLoginData));
        EXPECT_FALSE(appController->loggedIn());
    }

    // Borrowed from the registry. A sign-out takes "/setting" off the stack, so the tests no
    // longer use this pointer afterwards and read `finished` and `snacks` instead.
    AccountSettingsController* settings = nullptr;
    std::unique_ptr<QSignalSpy> finished;
};

TEST_F(AccountDeletion, RemovesTheAccountAndSignsOut) {
    await(settings->deleteAccount());

    const auto sent = requestsTo("/api/user/deleteUserByApp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "DELETE");
    EXPECT_EQ(sent[0]["body"], "{}");
    ASSERT_EQ(snacks->size(), 1);
    EXPECT_EQ(snacks->at(0).at(0).toString(), QStringLiteral("操作成功"));
    EXPECT_EQ(snacks->at(0).at(1).toString(), QStringLiteral("注销成功"));
    EXPECT_EQ(finished->size(), 1);
    expectSignedOut();
    // Asks the server itself, since the app would look signed out even if the account still
    // existed.
    EXPECT_FALSE(serverAcceptsSignIn(kPassword));
}

TEST_F(AccountDeletion, RefreshesTheMinePageWhichThenAsksNothing) {
    app::MineController mine(*appController, *client);
    mine.onStart();  // loads the account
    ASSERT_TRUE(tmtest::waitUntil([&] { return mine.accountAnswer().has_value(); }));
    // Forgets the request that loaded the account, otherwise it would be taken for one caused by
    // the refresh.
    server->state().requests.clear();
    QSignalSpy refreshAsked(appController.get(), &app::AppController::accountRefreshRequested);

    await(settings->deleteAccount());

    // The refresh is still announced once; it is the page that sends no request in response.
    EXPECT_EQ(refreshAsked.size(), 1);
    // Signed out by then: the refresh does not ask the server for the deleted account.
    EXPECT_TRUE(requestsTo("/api/user/getUserInfo").empty());
    expectSignedOut();
}

struct RefusedDeletion {
    const char* fault;
    const char* message;
};

class AccountDeletionRefused : public AccountDeletion,
                               public ::testing::WithParamInterface<RefusedDeletion> {};

// Here the server does answer, but with an error code. That is enough to end the session: the
// failure is shown, the dialog closes and the user is signed out although the account remains.
TEST_P(AccountDeletionRefused, ShowsTheFailureAndSignsOutAllTheSame) {
    // The fault is set on the path without the "/api" prefix that the recorded requests carry.
    setFault("/user/deleteUserByApp", GetParam().fault);
    await(settings->deleteAccount());
    ASSERT_EQ(snacks->size(), 1);
    EXPECT_EQ(snacks->at(0).at(0).toString(), QStringLiteral("失败"));
    EXPECT_EQ(snacks->at(0).at(1).toString(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(finished->size(), 1);
    expectSignedOut();
    // The account itself is still there.
    EXPECT_TRUE(serverAcceptsSignIn(kPassword));
}

// The fault doubles as the test's name, so it may hold only characters that GoogleTest accepts
// there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Faults, AccountDeletionRefused,
                         ::testing::Values(RefusedDeletion{"code7", "操作失败"},
                                           RefusedDeletion{"code500", "服务器内部错误"}),
                         [](const auto& info) { return std::string(info.param.fault); });

// A failed HTTP status, an unreadable body and a dropped connection leave the outcome unknown, so
// nothing is signed out. All three run on the same controller, so `deleting` has to be false again
// after each or the next attempt would be ignored.
TEST_F(AccountDeletion, WithoutAnAnswerTheDialogStaysAndTheUserStaysSignedIn) {
    for (const char* fault : {"http500", "notJson", "drop"}) {
        setFault("/user/deleteUserByApp", fault);
        await(settings->deleteAccount());
        EXPECT_EQ(finished->size(), 0) << fault;
        EXPECT_TRUE(snacks->isEmpty()) << fault;
        EXPECT_FALSE(settings->deleting()) << fault;
        EXPECT_EQ(router->stack(), QStringList({"/home", "/setting"})) << fault;
        EXPECT_TRUE(appController->loggedIn()) << fault;
        EXPECT_TRUE(prefs->getJson(app::prefs_keys::kLoginData)) << fault;
    }
}

TEST_F(AccountDeletion, ASecondConfirmationWhileDeletingIsIgnored) {
    // Returns before the answer is in, which leaves room for the second call; `deleting` is
    // already true by then and blocks it.
    settings->confirmDeletion();
    EXPECT_TRUE(settings->deleting());
    settings->confirmDeletion();
    // There is nothing to await here, so the sign-out serves as the sign that the deletion is
    // over.
    ASSERT_TRUE(tmtest::waitUntil([&] { return !appController->loggedIn(); }));
    EXPECT_EQ(requestsTo("/api/user/deleteUserByApp").size(), 1u);
    EXPECT_EQ(snacks->size(), 1);
}

}  // namespace
