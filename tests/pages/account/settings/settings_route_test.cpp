// The settings route: only a signed-in user reaches it; what it shows; and sign-out.
#include <gtest/gtest.h>

#include <QPointer>

#include "app/pages/account/settings/AccountSettingsController.h"
#include "app/pages/account/settings/EditMobileController.h"
#include "tests/pages/account/settings/account_settings_fixture.h"

namespace {

using app::AccountSettingsController;

// Opens routes by name, then checks the router's stack and looks up the page's controller in the
// registry, so a test covers both where the user lands and which controller exists. The fixture
// adds nothing of its own. A test that needs an account calls signInAsApp() before toNamed(),
// because the outcome depends on the login state when the route is opened.
class SettingsRoute : public tmtest::AccountSettingsFixture {};

TEST_F(SettingsRoute, SignedOutUserLandsOnLoginAndNoSettingsControllerIsMade) {
    // True even though the login page opened instead: the result does not tell which page was
    // reached, so the stack is checked as well.
    EXPECT_TRUE(router->toNamed("/setting"));
    EXPECT_EQ(router->stack(), QStringList({"/home", "/login"}));
    EXPECT_FALSE(registry.isRegistered<AccountSettingsController>());
}

TEST_F(SettingsRoute, SignedInUserSeesTheAccountAndFollowsItsChanges) {
    signInAsApp();
    ASSERT_TRUE(router->toNamed("/setting"));
    EXPECT_EQ(router->stack(), QStringList({"/home", "/setting"}));
    auto* settings = registry.find<AccountSettingsController>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->userName(), QString::fromLatin1(kPhone));
    EXPECT_EQ(settings->nickName(), QStringLiteral("用户0000"));

    // The spy starts after the first reads, so its count of 1 belongs to the rename alone. The
    // rename goes to the app's state, not to this controller, which has to pass it on.
    QSignalSpy changed(settings, &AccountSettingsController::accountChanged);
    appController->setNickname(QStringLiteral("新名字"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(settings->nickName(), QStringLiteral("新名字"));
}

TEST_F(SettingsRoute, ThePhonePageShowsTheAccountName) {
    signInAsApp();
    ASSERT_TRUE(router->toNamed("/edit-mobile"));
    auto* mobile = registry.find<app::EditMobileController>();
    ASSERT_NE(mobile, nullptr);
    EXPECT_EQ(mobile->userName(), QString::fromLatin1(kPhone));
}

TEST_F(SettingsRoute, SignOutLeavesOnlyHomeForgetsTheLoginAndReleasesThePage) {
    signInAsApp();
    ASSERT_TRUE(router->toNamed("/setting"));
    // A QPointer turns null when its object is destroyed, so the last check can see the release
    // without touching a dead controller.
    QPointer<AccountSettingsController> settings = registry.find<AccountSettingsController>();
    ASSERT_TRUE(settings);

    settings->logout();

    EXPECT_EQ(router->stack(), QStringList({"/home"}));
    EXPECT_FALSE(prefs->getJson(app::prefs_keys::kLoginData));
    EXPECT_FALSE(appController->loggedIn());
    // The user record stays until another login is loaded; the screens go by the flag.
    EXPECT_EQ(appController->loginUser().userName, kPhone);
    EXPECT_TRUE(requests().empty());  // signing out asks nothing of the server
    // Released controllers are deleted later than the call that closes their page, so the pointer
    // is read only after this step.
    dropReleased();
    EXPECT_FALSE(settings);
    // Signed out, the guard holds again.
    router->toNamed("/setting");
    EXPECT_EQ(router->currentRoute(), QStringLiteral("/login"));
}

}  // namespace
