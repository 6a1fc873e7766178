// Each account page loads offscreen with its controller, without QML warnings, and its fields and
// dialogs talk to the controller.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>

#include "app/core/api/ApiClient.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/core/ui/ScreenAdapter.h"
#include "app/pages/account/settings/AccountSettingsController.h"
#include "app/pages/account/settings/EditMobileController.h"
#include "app/pages/account/settings/EditNicknameController.h"
#include "app/pages/account/settings/EditPasswordController.h"
#include "tests/core/ui/QmlComponentFixture.h"

namespace {

using app::Json;

// Builds the app's objects without a server and shows one page at a time. A test makes its
// controller itself, passes it to loadPage() and then works on the items by object name, checking
// both that input reaches the controller and that the controller's changes reach the page.
class AccountPagesQml : public tmtest::QmlComponentFixture {
protected:
    void SetUp() override {
        QmlComponentFixture::SetUp();
        // The design canvas on a phone-sized window, as the splash page measures it.
        ASSERT_NE(screenAdapter(), nullptr);
        // The same size as the window in loadPage(), so design units and pixels agree; the width
        // of 375 checked on the phone page relies on that.
        screenAdapter()->init(375, 667);
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs);
        // A signed-in user without a nickname.
        prefs->setJson(app::prefs_keys::kLoginData, Json{{"unregistered", false},
                                                         {"appToken", "token"},
                                                         {"userName", "13800000000"},
                                                         {"uid", "1a2b3c4d-5e6f"}});
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
        // Reads the login data back from the preferences, so the user has to be stored before this
        // call.
        appController->loadLoginUser();
        // Nothing here reaches a server: the address only has to be well-formed.
        api = std::make_unique<app::ApiClient>(app::ApiConfig{"127.0.0.1:9", ""}, *prefs, notifier);
        // The routes carry only their names. That is enough for the stack to move, while the pages
        // are loaded by the tests themselves.
        router = std::make_unique<app::Router>(
            registry, std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                        {"/setting", {}, {}, {}, {}, {}}});
        router->offAllNamed("/home");
        // Gives a sign-out a page to leave: the stack must then drop from two routes to "/home".
        router->toNamed("/setting");
        appController->attachRouter(router.get());
        engine.rootContext()->setContextProperty("router", router.get());
        engine.rootContext()->setContextProperty("notifier", &notifier);
    }

    // Loads the page in a phone-sized window, bound to the controller.
    QQuickItem* loadPage(const char* pageType, QObject* controller) {
        // Set before the scene is loaded, because the scene binds `controller` to this name as it
        // is created.
        engine.rootContext()->setContextProperty("pageController", controller);
        const QByteArray scene = QByteArray(
                                     "import QtQuick\nimport Telmora\n"
                                     "Window { width: 375; height: 667\n    ") +
                                 pageType +
                                 " { objectName: \"page\"; anchors.fill: parent; "
                                 "controller: pageController }\n}\n";
        // A scene that fails to load gives null, which the tests assert on before they look for
        // any item.
        if (!load(scene)) {
            return nullptr;
        }
        return item("page");
    }

    // Looks a name up inside a named parent, because rows of the same kind reuse their inner
    // names: both password rows have a "passwordField". Gives null when either the parent or the
    // child is not found.
    template <typename T = QQuickItem>
    T* child(const char* parentName, const char* name) const {
        QObject* parent = window->findChild<QObject*>(QString::fromUtf8(parentName));
        return parent ? parent->findChild<T*>(QString::fromUtf8(name)) : nullptr;
    }
    // For objects that need not be a QQuickItem, which is how the tests reach the dialogs.
    QObject* object(const char* name) const {
        return window->findChild<QObject*>(QString::fromUtf8(name));
    }
    // Types ASCII text into the field.
    void typeInto(QQuickItem* field, const QString& text) {
        // Key events sent to the window go to the item with focus, so without this the text would
        // miss the field.
        field->forceActiveFocus();
        for (const QChar c : text) {
            QTest::keyClick(window.get(), c.toLatin1());
        }
    }

    // The order matters on destruction, which runs from the bottom up: the client and the app
    // controller go before the router, the preferences and the directory they were built on.
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    app::Notifier notifier;
    app::ControllerRegistry registry;
    std::unique_ptr<app::Router> router;
    std::unique_ptr<app::AppController> appController;
    std::unique_ptr<app::ApiClient> api;
};

// Without a nickname the header falls back to the phone number, while the nickname row shows the
// part of the uid before the dash: "1a2b3c4d-5e6f" becomes "1a2b3c4d". Setting a nickname updates
// the row with no reload.
TEST_F(AccountPagesQml, SettingsPageShowsTheAccountAndAsksBeforeSigningOut) {
    app::AccountSettingsController controller(*appController, *api, notifier);
    ASSERT_NE(loadPage("AccountSettingsPage", &controller), nullptr);
    EXPECT_EQ(item("accountHeaderName")->property("text").toString(), "13800000000");
    EXPECT_EQ(child("phoneRow", "rowValue")->property("text").toString(), "13800000000");
    EXPECT_EQ(child("nickNameRow", "rowValue")->property("text").toString(), "1a2b3c4d");
    appController->setNickname(QStringLiteral("小明"));
    EXPECT_EQ(child("nickNameRow", "rowValue")->property("text").toString(), "小明");

    QObject* dialog = object("logoutConfirmDialog");
    ASSERT_NE(dialog, nullptr);
    click(item("logoutRow"));
    // Opening and closing can take time, so the test waits for `opened` before it clicks a button
    // and for `visible` to turn false before it goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    click(child("logoutConfirmDialog", "logoutCancelButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(appController->loggedIn());

    click(item("logoutRow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    click(child("logoutConfirmDialog", "logoutConfirmButton"));
    // Checked without waiting: confirming signs out within the click itself.
    EXPECT_FALSE(appController->loggedIn());
    EXPECT_EQ(router->stack(), QStringList({"/home"}));
}

TEST_F(AccountPagesQml, DeletionDialogOpensFromItsRowAndClosesWhenTheDeletionIsAnswered) {
    app::AccountSettingsController controller(*appController, *api, notifier);
    ASSERT_NE(loadPage("AccountSettingsPage", &controller), nullptr);
    QObject* dialog = object("deleteAccountDialog");
    ASSERT_NE(dialog, nullptr);
    click(item("deleteAccountRow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("提示"));
    // Emitted by hand in place of an answer from the server, so this covers only the dialog's
    // reaction to the signal.
    emit controller.deletionFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
}

TEST_F(AccountPagesQml, PasswordFieldsFollowTheControllerAndHideTogether) {
    app::EditPasswordController controller(*appController, *api, notifier, *router);
    // No route opens this controller, so the test has to make the start call itself.
    controller.onStart();
    ASSERT_NE(loadPage("EditPasswordPage", &controller), nullptr);
    auto* current = child("currentPasswordRow", "passwordField");
    auto* fresh = child("newPasswordRow", "passwordField");
    ASSERT_TRUE(current && fresh);
    EXPECT_EQ(fresh->property("placeholderText").toString(), QStringLiteral("请输入6~40个字符"));
    EXPECT_EQ(current->property("placeholderText").toString(), QString());

    typeInto(fresh, QStringLiteral("abc"));
    EXPECT_EQ(controller.newPassword(), QStringLiteral("abc"));
    // Checks the opposite direction: emptying the value in the controller must empty the field,
    // even after the user has typed in it.
    controller.setNewPassword(QString());  // what a rejected entry does
    EXPECT_EQ(fresh->property("text").toString(), QString());
    // The field is empty again at this point, so 41 characters exceed the limit of 40 by exactly
    // one and the last is dropped.
    typeInto(fresh, QString(41, QChar(u'p')));
    EXPECT_EQ(controller.newPassword().size(), 40);

    // The enum is reached from C++ as a plain int property, so its values are written out here.
    const int password = 2;  // TextInput.Password
    const int normal = 0;    // TextInput.Normal
    EXPECT_EQ(current->property("echoMode").toInt(), password);
    EXPECT_EQ(fresh->property("echoMode").toInt(), password);
    // The button of one row switches both fields, since they follow the single `obscured` state of
    // the controller.
    click(child("newPasswordRow", "obscureButton"));
    EXPECT_FALSE(controller.obscured());
    EXPECT_EQ(current->property("echoMode").toInt(), normal);
    EXPECT_EQ(fresh->property("echoMode").toInt(), normal);
}

TEST_F(AccountPagesQml, NicknameFieldTakesAtMostFortyCharacters) {
    app::EditNicknameController controller(*appController, *api, *prefs, notifier, *router);
    controller.onStart();
    ASSERT_NE(loadPage("EditNicknamePage", &controller), nullptr);
    auto* field = item("nickNameField");
    ASSERT_NE(field, nullptr);
    // The field starts empty because the stored user has no nickname; the shortened uid that the
    // settings page shows is not offered for editing.
    EXPECT_EQ(field->property("text").toString(), QString());
    EXPECT_EQ(field->property("placeholderText").toString(), QStringLiteral("请输入1~40个字符"));
    // One character over the limit: 41 are typed and the controller keeps the first 40.
    typeInto(field, QString(41, QChar(u'n')));
    EXPECT_EQ(controller.nickName(), QString(40, QChar(u'n')));
    ASSERT_NE(item("submitButton"), nullptr);
}

TEST_F(AccountPagesQml, PhonePageShowsTheCurrentNumber) {
    app::EditMobileController controller(*appController);
    ASSERT_NE(loadPage("EditMobilePage", &controller), nullptr);
    EXPECT_EQ(item("currentMobileLabel")->property("text").toString(),
              QStringLiteral("当前手机号：13800000000"));
    EXPECT_EQ(item("newMobileField")->property("placeholderText").toString(),
              QStringLiteral("请输入新手机号"));
    EXPECT_EQ(item("smsCodeField")->property("placeholderText").toString(),
              QStringLiteral("请输入验证码"));
    // The field spans the full width of the 375-wide window.
    EXPECT_EQ(item("newMobileField")->width(), 375);
    EXPECT_TRUE(item("confirmButton")->isEnabled());
}

}  // namespace
