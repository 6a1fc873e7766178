// The silent re-login: what it sends and when its answer may replace the stored login.
#include <gtest/gtest.h>

#include "app/pages/account/settings/LoginRefresh.h"
#include "tests/pages/account/settings/account_settings_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using tmtest::await;

class LoginRefresh : public tmtest::AccountSettingsFixture {
protected:
    // Empty when nobody is signed in, which the tests use to check that no login has come back.
    std::optional<Json> storedLogin() { return prefs->getJsonObject(app::prefs_keys::kLoginData); }
};

TEST_F(LoginRefresh, StoresTheAnsweredLoginInTheSignInForm) {
    signInAsApp();
    storeCredentials();
    // A copy taken before the refresh, so that the old token can still be compared after the
    // stored map is replaced.
    const Json before = *storedLogin();

    EXPECT_TRUE(await(app::refreshLogin(*client, *prefs)));

    const auto sent = requestsTo("/api/app/login/appRegister");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    EXPECT_EQ(Json::parse(sent[0]["body"].get<std::string>()),
              (Json{{"account", kPhone}, {"password", kPassword}, {"areaCode", "86"}}));
    // The re-login identifies the user by the credentials in its body and does not send the
    // current token along.
    EXPECT_FALSE(header(sent[0], "x-token"));
    const auto after = storedLogin();
    ASSERT_TRUE(after);
    EXPECT_NE((*after)["appToken"], before["appToken"]);
    EXPECT_EQ((*after)["userName"], kPhone);
    EXPECT_EQ((*after)["uid"], before["uid"]);
    EXPECT_FALSE(after->contains("isAdmin"));
    // The in-memory user is not reloaded.
    EXPECT_EQ(appController->loginUser().appToken, before["appToken"].get<std::string>());
    // The new token works.
    app::AppController reloaded(*prefs, nullptr);
    // A second controller on the same preferences has to read what was stored, whereas the running
    // one still holds the old token.
    reloaded.loadLoginUser();
    EXPECT_TRUE(reloaded.loggedIn());
}

// The parameter is the fault name handed to setFault.
class LoginRefreshFailure : public LoginRefresh,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(LoginRefreshFailure, StoresNothingAndShowsNothing) {
    signInAsApp();
    storeCredentials();
    const Json before = *storedLogin();
    // Set after signing in, so that only the refresh meets the fault.
    setFault("app/login/appRegister", GetParam());

    EXPECT_FALSE(await(app::refreshLogin(*client, *prefs)));

    // Sent (the network layer repeats a request whose connection was dropped).
    EXPECT_FALSE(requestsTo("/api/app/login/appRegister").empty());
    // Compares the whole stored map, so the old token and every other key must have survived.
    EXPECT_EQ(storedLogin(), before);
    EXPECT_TRUE(toasts->isEmpty());  // sent without the answer hook
    // A failed refresh stays in the background: it does not send the user to the login page
    // either.
    EXPECT_EQ(router->stack(), QStringList({"/home"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, LoginRefreshFailure,
                         ::testing::Values("code7", "code7reload", "code500", "http500", "notJson",
                                           "jsonArray", "drop"));

// Here the server itself refuses the credentials, with no fault set. Exactly one request shows
// that a refusal is not tried again.
TEST_F(LoginRefresh, WrongStoredPasswordStoresNothing) {
    signInAsApp();
    storeCredentials("an-old-password");
    const Json before = *storedLogin();
    EXPECT_FALSE(await(app::refreshLogin(*client, *prefs)));
    EXPECT_EQ(requestsTo("/api/app/login/appRegister").size(), 1u);
    EXPECT_EQ(storedLogin(), before);
}

TEST_F(LoginRefresh, SendsNothingWithoutCompleteCredentialsOrWithoutALogin) {
    signInAsApp();
    // No credentials.
    EXPECT_FALSE(await(app::refreshLogin(*client, *prefs)));
    // Credentials without a password.
    prefs->setJson(app::prefs_keys::kAccountPw, Json{{"account", kPhone}, {"areaCode", "86"}});
    EXPECT_FALSE(await(app::refreshLogin(*client, *prefs)));
    // Credentials, but nobody is signed in any more.
    storeCredentials();
    // The credentials are complete at this point, so the missing login is the only reason left for
    // not sending.
    prefs->removeLoginData();
    EXPECT_FALSE(await(app::refreshLogin(*client, *prefs)));

    // Checked once for all three attempts. This works because signInAsApp emptied the log.
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(storedLogin());
}

TEST_F(LoginRefresh, ALateAnswerDoesNotBringBackALoginTheUserHasLeft) {
    signInAsApp();
    storeCredentials();
    auto refresh = app::refreshLogin(*client, *prefs);  // under way
    // Logging out between the start of the request and its answer is the point of the test. The
    // single request counted below shows that the refresh was really sent, so it is the late
    // answer that must be discarded and not the sending that was skipped.
    appController->logout();
    EXPECT_FALSE(await(std::move(refresh)));
    EXPECT_EQ(requestsTo("/api/app/login/appRegister").size(), 1u);
    EXPECT_FALSE(storedLogin());
}

}  // namespace
