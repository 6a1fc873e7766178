// The password page's change request against the real server.
#include <gtest/gtest.h>

#include "app/pages/account/settings/EditPasswordController.h"
#include "tests/pages/account/settings/account_settings_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::EditPasswordController;
using app::Json;
using tmtest::await;

// Opens the password page above the settings page for a signed-in user, so that a test can tell
// from the route stack whether the page has closed.
class PasswordChange : public tmtest::AccountSettingsFixture {
protected:
    void SetUp() override {
        AccountSettingsFixture::SetUp();
        signInAsApp();
        ASSERT_TRUE(router->toNamed("/setting"));
        ASSERT_TRUE(router->toNamed("/edit-password"));
        // Borrowed from the registry and tied to the open route: once a change has succeeded, the
        // tests look at the router and the server and no longer at this pointer.
        page = registry.find<EditPasswordController>();
        ASSERT_NE(page, nullptr);
    }
    EditPasswordController* page = nullptr;
};

// One flag hides both fields, so a single toggle shows or hides them together and a second one
// restores the first state.
TEST_F(PasswordChange, OpensWithEmptyHiddenFieldsAndTheEyeSwitchesBoth) {
    EXPECT_TRUE(page->currentPassword().isEmpty());
    EXPECT_TRUE(page->newPassword().isEmpty());
    EXPECT_TRUE(page->obscured());
    page->toggleObscured();
    EXPECT_FALSE(page->obscured());
    page->toggleObscured();
    EXPECT_TRUE(page->obscured());
}

// The name becomes the suffix of the test name, and newPassword is the entry that must be refused.
struct RejectedEntry {
    const char* name;
    QString newPassword;
};

class PasswordEntryOutOfBounds : public PasswordChange,
                                 public ::testing::WithParamInterface<RejectedEntry> {};

TEST_P(PasswordEntryOutOfBounds, SpeaksOfThePasswordClearsOnlyTheNewOneAndSendsNothing) {
    // The current password is the right one, so the refusal can only come from the new password.
    page->setCurrentPassword(QString::fromLatin1(kPassword));
    page->setNewPassword(GetParam().newPassword);
    await(page->submitChange());
    EXPECT_EQ(toastTexts(), QStringList({"i:密码不符合规范，请重新输入"}));
    EXPECT_TRUE(page->newPassword().isEmpty());
    // Only the rejected field is cleared, so the user does not have to type the current password
    // again.
    EXPECT_EQ(page->currentPassword(), QString::fromLatin1(kPassword));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(router->currentRoute(), QStringLiteral("/edit-password"));
}

// The last argument names each case after its entry, for example ".../FortyOne" instead of an
// index. GoogleTest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, PasswordEntryOutOfBounds,
                         ::testing::Values(RejectedEntry{"Empty", QString()},
                                           RejectedEntry{"FortyOne", QString(41, QChar(u'p'))}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordChange, TheCurrentPasswordIsNotCheckedBeforeSending) {
    // An empty current password goes to the server, which decides (and rejects it).
    page->setNewPassword(QStringLiteral("new-secret"));
    await(page->submitChange());
    // The recorded request is the proof: a check on the page would have stopped the change before
    // anything was sent.
    ASSERT_EQ(requestsTo("/api/user/changePassword").size(), 1u);
    EXPECT_EQ(router->currentRoute(), QStringLiteral("/edit-password"));
}

struct AcceptedEntry {
    const char* name;
    QString newPassword;
};

// The counterpart of the out-of-bounds suite, run with the shortest and the longest entry that may
// be sent.
class PasswordEntryInBounds : public PasswordChange,
                              public ::testing::WithParamInterface<AcceptedEntry> {};

TEST_P(PasswordEntryInBounds, ChangesThePasswordOnTheServerAndClosesThePage) {
    // A copy of the parameter, used for the entry, for the expected body and for the sign-in at
    // the end.
    const QString newPassword = GetParam().newPassword;
    page->setCurrentPassword(QString::fromLatin1(kPassword));
    page->setNewPassword(newPassword);
    await(page->submitChange());

    const auto sent = requestsTo("/api/user/changePassword");
    ASSERT_EQ(sent.size(), 1u);
    // The test never enters a username. The page has to supply the phone number of the signed-in
    // account itself.
    EXPECT_EQ(Json::parse(sent[0]["body"].get<std::string>()),
              (Json{{"username", kPhone},
                    {"password", kPassword},
                    {"newPassword", newPassword.toStdString()}}));
    EXPECT_EQ(toastTexts(), QStringList({"修改成功!"}));
    EXPECT_EQ(router->stack(), QStringList({"/home", "/setting"}));
    // Both directions are needed. The new password being accepted shows that the change arrived,
    // and the old one being refused shows that it was replaced.
    EXPECT_TRUE(serverAcceptsSignIn(newPassword.toStdString()));
    EXPECT_FALSE(serverAcceptsSignIn(kPassword));
    // The session itself goes on.
    EXPECT_TRUE(appController->loggedIn());
    // Changing the password neither signs the user out in memory nor removes the stored login.
    EXPECT_TRUE(prefs->getJson(app::prefs_keys::kLoginData));
}

// The hint asks for 6 characters, the check only for 1 to 40.
INSTANTIATE_TEST_SUITE_P(Entries, PasswordEntryInBounds,
                         ::testing::Values(AcceptedEntry{"One", QStringLiteral("x")},
                                           AcceptedEntry{"Forty", QString(40, QChar(u'p'))}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordChange, ServerRejectionChangesNothing) {
    // The new password is within bounds and the current one is wrong, so the request is sent and
    // the server makes the decision.
    page->setCurrentPassword(QStringLiteral("not-the-password"));
    page->setNewPassword(QStringLiteral("new-secret"));
    await(page->submitChange());

    ASSERT_EQ(requestsTo("/api/user/changePassword").size(), 1u);
    // Only the client's toast with the server's message; no success.
    ASSERT_EQ(toasts->size(), 1);
    EXPECT_TRUE(toasts->at(0).at(1).toBool());
    EXPECT_EQ(router->currentRoute(), QStringLiteral("/edit-password"));
    // Both entries stay after a refusal, so the user can correct the wrong one and send again.
    EXPECT_EQ(page->currentPassword(), QStringLiteral("not-the-password"));
    EXPECT_EQ(page->newPassword(), QStringLiteral("new-secret"));
    // The old password still signs in, so the refused request changed nothing on the server.
    EXPECT_TRUE(serverAcceptsSignIn(kPassword));
}

TEST_F(PasswordChange, NoAnswerChangesNothing) {
    setFault("/user/changePassword", "http500");
    page->setCurrentPassword(QString::fromLatin1(kPassword));
    page->setNewPassword(QStringLiteral("new-secret"));
    await(page->submitChange());
    // An HTTP error shows no toast at all, in contrast to the rejection above, where the server's
    // message appears. The page stays open with the new password still in its field.
    EXPECT_TRUE(toasts->isEmpty());
    EXPECT_EQ(router->currentRoute(), QStringLiteral("/edit-password"));
    EXPECT_EQ(page->newPassword(), QStringLiteral("new-secret"));
}

TEST_F(PasswordChange, ASecondTapWhileSendingIsIgnored) {
    page->setCurrentPassword(QString::fromLatin1(kPassword));
    page->setNewPassword(QStringLiteral("new-secret"));
    auto first = page->submitChange();
    // This second call comes while the first is still running and must return without sending. The
    // first is then awaited, so the count below covers everything both calls did.
    await(page->submitChange());
    await(std::move(first));
    EXPECT_EQ(requestsTo("/api/user/changePassword").size(), 1u);
    // One success closes one page.
    EXPECT_EQ(router->stack(), QStringList({"/home", "/setting"}));
}

}  // namespace
