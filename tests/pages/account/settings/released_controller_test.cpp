// A page closed while its request is under way: its controller is gone when the answer comes, and
// nothing touches it. What the server did is still followed where the app's state depends on it.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include <QPointer>

#include "app/pages/account/settings/AccountSettingsController.h"
#include "app/pages/account/settings/EditNicknameController.h"
#include "app/pages/account/settings/EditPasswordController.h"
#include "tests/pages/account/settings/account_settings_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

using tmtest::await;

class ReleasedInFlight : public tmtest::AccountSettingsFixture {
protected:
    void SetUp() override {
        AccountSettingsFixture::SetUp();
        signInAsApp();
        ASSERT_TRUE(router->toNamed("/setting"));
    }
};

TEST_F(ReleasedInFlight, PasswordPageClosedBeforeTheAnswer) {
    ASSERT_TRUE(router->toNamed("/edit-password"));
    QPointer<app::EditPasswordController> page = registry.find<app::EditPasswordController>();
    ASSERT_TRUE(page);
    page->setCurrentPassword(QString::fromLatin1(kPassword));
    page->setNewPassword(QStringLiteral("new-secret"));
    auto change = page->submitChange();
    router->back();
    // The released controller goes on the next turn of the loop, before any answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    await(std::move(change));

    EXPECT_FALSE(page);
    // The answer closes no further page and shows nothing of the closed one.
    EXPECT_EQ(router->stack(), QStringList({"/home", "/setting"}));
    EXPECT_TRUE(toasts->isEmpty());
    EXPECT_TRUE(serverAcceptsSignIn("new-secret"));
}

TEST_F(ReleasedInFlight, NicknamePageClosedBeforeTheAnswer) {
    ASSERT_TRUE(router->toNamed("/edit-nickname"));
    QPointer<app::EditNicknameController> page = registry.find<app::EditNicknameController>();
    ASSERT_TRUE(page);
    page->setNickName(QStringLiteral("新昵称"));
    auto change = page->submitChange();
    router->back();
    // The released controller goes on the next turn of the loop, before any answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    await(std::move(change));

    EXPECT_FALSE(page);
    EXPECT_EQ(router->stack(), QStringList({"/home", "/setting"}));
    EXPECT_TRUE(toasts->isEmpty());
    // The server took the nickname: the user and the stored login follow it.
    EXPECT_EQ(appController->loginUser().nickName, "新昵称");
    EXPECT_EQ((*prefs->getJsonObject(app::prefs_keys::kLoginData))["nickName"], "新昵称");
}

TEST_F(ReleasedInFlight, SettingsPageClosedBeforeTheDeletionAnswer) {
    QPointer<app::AccountSettingsController> settings =
        registry.find<app::AccountSettingsController>();
    ASSERT_TRUE(settings);
    QSignalSpy finished(settings.data(), &app::AccountSettingsController::deletionFinished);
    auto deletion = settings->deleteAccount();
    router->back();
    // The released controller goes on the next turn of the loop, before any answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    await(std::move(deletion));

    EXPECT_FALSE(settings);
    EXPECT_EQ(finished.size(), 0);
    // The account is gone on the server: the app signs out all the same.
    EXPECT_EQ(snacks->size(), 1);
    EXPECT_EQ(router->stack(), QStringList({"/home"}));
    EXPECT_FALSE(appController->loggedIn());
    EXPECT_FALSE(prefs->getJson(app::prefs_keys::kLoginData));
    EXPECT_FALSE(serverAcceptsSignIn(kPassword));
}

}  // namespace
