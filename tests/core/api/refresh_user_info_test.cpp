// The Mine page's account refresh against the real server.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/state/AppController.h"
#include "app/pages/mine/MineController.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using tmtest::await;

// Adds the Mine page's controller to the server fixture. mine is built on appController and
// declared after it, so it is destroyed first. This appController hides the base's member of that
// name, which startApp would fill.
class RefreshUserInfo : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
        appController->attachRouter(router.get());
        mine = std::make_unique<app::MineController>(*appController, *client);
    }
    std::unique_ptr<app::AppController> appController;
    std::unique_ptr<app::MineController> mine;
};

TEST_F(RefreshUserInfo, SignedInTakesTheAccountAndStoresTheRole) {
    signIn();
    // signIn writes the login to the preferences only; this call makes the controller take it up
    // from there.
    appController->loadLoginUser();
    QSignalSpy changed(mine.get(), &app::MineController::accountChanged);
    await(mine->refreshUserInfo());
    ASSERT_TRUE(mine->accountAnswer());
    ASSERT_TRUE(mine->accountAnswer()->data && mine->accountAnswer()->data->userInfo);
    EXPECT_EQ(mine->accountAnswer()->data->userInfo->userName, kPhone);
    EXPECT_EQ(changed.size(), 1);
    const auto stored = prefs->getJsonObject(app::prefs_keys::kLoginData);
    ASSERT_TRUE(stored);
    // signIn stored just unregistered and appToken, so the role and isAdmin can only have come
    // from the refresh.
    EXPECT_EQ((*stored)["authorityId"], *mine->accountAnswer()->data->userInfo->authorityId);
    EXPECT_TRUE(stored->contains("isAdmin"));  // the full record is written back
}

TEST_F(RefreshUserInfo, AskedByTheAppStateFetchesTheAccountAgain) {
    signIn();
    appController->loadLoginUser();
    await(mine->refreshUserInfo());
    ASSERT_TRUE(mine->accountAnswer());
    // Removes the first fetch from the record, so the single request counted below is the one the
    // app state asked for.
    server->state().requests.clear();
    QSignalSpy changed(mine.get(), &app::MineController::accountChanged);

    appController->requestAccountRefresh();

    // requestAccountRefresh gives nothing to await, so the test waits for the signal that ends the
    // refresh.
    EXPECT_TRUE(tmtest::waitUntil([&] { return changed.size() == 1; }));
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(RefreshUserInfo, SignedOutSendsNothing) {
    await(mine->refreshUserInfo());
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(mine->accountAnswer());
}

TEST_F(RefreshUserInfo, LateAnswerAfterSignOutBringsNothingBack) {
    signIn();
    appController->loadLoginUser();
    // The task is kept and not awaited yet, so that logout() comes between the request and its
    // answer.
    auto refresh = mine->refreshUserInfo();  // under way
    appController->logout();
    await(std::move(refresh));
    EXPECT_FALSE(prefs->getJson(app::prefs_keys::kLoginData));
    EXPECT_FALSE(mine->accountAnswer());
    // One request was sent, so the empty results above mean that its answer was dropped, not that
    // the refresh never started.
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(RefreshUserInfo, FailureAnswerDoesNotTouchTheStoredLogin) {
    signIn();
    appController->loadLoginUser();
    const Json before = *prefs->getJsonObject(app::prefs_keys::kLoginData);
    // The fault path leaves out the /api that the request carries on the wire.
    setFault("/user/getUserInfo", "code500");
    await(mine->refreshUserInfo());
    // Compares the whole stored object, so a lost token or a role added by the failed answer would
    // both show.
    EXPECT_EQ(*prefs->getJsonObject(app::prefs_keys::kLoginData), before);
}

}  // namespace
