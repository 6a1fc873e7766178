// The login and registration pages as the app loads them (Material style, module resources),
// offscreen, over real controllers that talk to the account server.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/core/api/ApiClient.h"
#include "app/core/services/AppServices.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/core/ui/ScreenAdapter.h"
#include "app/pages/account/login/LoginController.h"
#include "app/pages/account/registration/RegisterController.h"
#include "app/pages/agreement/AgreementController.h"
#include "app/pages/agreement/AgreementRoute.h"
#include "devserver/DevServer.h"
#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/pages/account/registration/manual_ticker.h"
#include "tests/support/qt_wait.h"

namespace {

using tmtest::waitUntil;

// Drives both account pages with real clicks and key presses in a small window and compares what
// the page shows with the state of controller, router and server. SetUp starts a development
// server and builds prefs, client, app controller and router on top of it, in that order. A test
// then makes a controller, hands it to loadPage, and finds items by object name. Answers travel
// over the network, so whatever depends on one is polled with waitUntil, while local effects are
// checked at once.
constexpr const char* kPhone = "13800000000";
constexpr const char* kPassword = "secret-123";

class AccountPagesTest : public tmtest::QmlComponentFixture {
protected:
    void SetUp() override {
        QmlComponentFixture::SetUp();
        devserver::DevServerOptions options;
        // Port 0 asks for whichever port is free; the client below reads the real one from
        // server->port(), so the server must be running before the client is built.
        options.port = 0;
        // The one account the server knows from the start; the sign-in test logs in with it.
        options.startAccounts = {{kPhone, kPassword}};
        options.log = [](const QString&) {};
        server = std::make_unique<devserver::DevServer>(options);
        QString error;
        // A fatal failure here makes gtest skip the test body, so tests may use the members set
        // below without checking them.
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs);
        client = std::make_unique<app::ApiClient>(
            app::ApiConfig{QStringLiteral("127.0.0.1:%1").arg(server->port()),
                           QStringLiteral(TM_DEV_KEYS_DIR "/ca.pem"), 3000, 3000},
            *prefs, notifier);
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
        // Must be filled in before the router is built, because agreementRoute() takes the
        // services in the next statement.
        services.api = client.get();
        // "/home", "/login" and "/registry" are bare names, enough for the stack to be checked;
        // tests make the login and registration controllers themselves. The agreement route is the
        // app's own, so opening it brings up its controller.
        router = std::make_unique<app::Router>(
            registry, std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                        {"/login", {}, {}, {}, {}, {}},
                                                        {"/registry", {}, {}, {}, {}, {}},
                                                        app::agreementRoute(services)});
        // Each test starts with the stack "/home", "/login". A successful sign-in is then visible
        // as the stack shrinking to "/home".
        router->offAllNamed("/home");
        router->toNamed("/login");
        app::ScreenAdapter* adapter = screenAdapter();
        ASSERT_TRUE(adapter);
        // The same size as the window in loadPage(); change the two together.
        adapter->init(390, 844);
    }

    // Shows the page (a type of the Telmora module) over the controller in a window.
    void loadPage(const char* pageType, QObject* controller) {
        // Set before the scene loads, because the page binds its controller property to this name
        // while it is being created.
        engine.rootContext()->setContextProperty("pageController", controller);
        const QByteArray scene = QByteArray(
                                     "import QtQuick\nimport Telmora\n"
                                     "Window { width: 390; height: 844\n") +
                                 pageType +
                                 " { objectName: \"page\"; anchors.fill: parent; "
                                 "controller: pageController } }\n";
        ASSERT_TRUE(load(scene));
        // The keyboard tests depend on focus inside this window, so a test goes on only once the
        // window is active.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Types ASCII text into whatever has the keyboard focus.
    void typeText(const QString& typed) {
        for (const QChar c : typed) {
            // The key goes to the window, not to an item, so whichever item has the focus receives
            // it. toLatin1() gives 0 for a character outside Latin-1, so such text cannot be typed
            // this way.
            QTest::keyClick(window.get(), c.toLatin1());
        }
    }
    // Searches the visual tree: view delegates and popup contents have no object parent there.
    static QQuickItem* visualItem(QQuickItem* root, const QString& name) {
        // A null root is returned as it is, so callers only have to check the result. The search
        // goes depth first, and the first item with the name wins.
        if (!root || root->objectName() == name) {
            return root;
        }
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = visualItem(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    QQuickItem* focused() const { return window->activeFocusItem(); }
    // An item that does not exist counts as disabled, and as hidden in visible(). A false result
    // therefore does not prove that the item is there. Both also take the ancestors into account:
    // an item in a disabled or hidden parent is itself disabled or hidden.
    bool enabled(const char* name) const { return item(name) && item(name)->isEnabled(); }
    bool visible(const char* name) const { return item(name) && item(name)->isVisible(); }
    QString text(const char* name) const {
        // A missing item reads as empty text, the same as an item whose text is empty.
        return item(name) ? item(name)->property("text").toString() : QString();
    }
    void typeInto(const char* name, const QString& typed) {
        QQuickItem* field = item(name);
        // This ends only the helper; the failure is recorded and the calling test runs on.
        ASSERT_TRUE(field);
        // The focus stays on the field afterwards, which is where the Tab sequences in the tests
        // start.
        field->forceActiveFocus();
        typeText(typed);
    }
    std::unique_ptr<app::LoginController> makeLogin() {
        auto made = std::make_unique<app::LoginController>(appController.get(), *client, *prefs,
                                                           notifier, *router);
        // Called by hand, since the controller is not created through a route here.
        made->onStart();
        return made;
    }
    // Empty params give the registration page; a "type" of "forgetPassword" gives password
    // retrieval.
    std::unique_ptr<app::RegisterController> makeRegister(const QVariantMap& params) {
        return std::make_unique<app::RegisterController>(
            appController.get(), *client, *prefs, notifier, *router, params,
            std::make_unique<tmtest::ManualTicker>(ticker));
    }

    // Declared first so that it is destroyed last: the directory is removed only after the prefs
    // object whose file lives in it.
    QTemporaryDir dir;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<app::PrefsHelper> prefs;
    app::Notifier notifier;
    app::AppServices services;
    app::ControllerRegistry registry;
    std::unique_ptr<app::Router> router;
    std::unique_ptr<app::ApiClient> client;
    std::unique_ptr<app::AppController> appController;
    std::shared_ptr<tmtest::TickerRecord> ticker = std::make_shared<tmtest::TickerRecord>();
    // Declared last: they go before the services they use, and after the window (TearDown).
    std::unique_ptr<app::LoginController> login;
    std::unique_ptr<app::RegisterController> registration;
};

TEST_F(AccountPagesTest, LoginPageStartsDisabledAndShowsTheCaptcha) {
    login = makeLogin();
    loadPage("LoginPage", login.get());
    EXPECT_FALSE(enabled("loginButton"));
    EXPECT_EQ(text("loginButton"), " 登 录 ");
    EXPECT_EQ(item("phoneField")->property("placeholderText").toString(), "请输入手机号");
    EXPECT_EQ(item("passwordField")->property("placeholderText").toString(), "请输入密码");
    EXPECT_EQ(item("captchaField")->property("placeholderText").toString(), "请输入6位验证码");
    EXPECT_EQ(item("captchaField")->property("maximumLength").toInt(), 6);
    EXPECT_EQ(text("areaCodeLabel"), "+86");
    EXPECT_FALSE(visible("phoneClearIcon"));
    EXPECT_FALSE(visible("passwordClearIcon"));
    // Image.Ready is 1: the bundled pictures and the decoded captcha load.
    EXPECT_EQ(item("logo")->property("status").toInt(), 1);
    // The captcha has to come from the server first, so it is waited for, unlike the bundled logo
    // checked just above.
    ASSERT_TRUE(waitUntil([&] { return visible("captchaImage"); }));
    EXPECT_TRUE(waitUntil([&] { return item("captchaImage")->property("status").toInt() == 1; }));
}

TEST_F(AccountPagesTest, LoginPageKeyboardRunsFromPhoneToButtonAndSubmits) {
    login = makeLogin();
    loadPage("LoginPage", login.get());
    // The id is dereferenced further down to look up the answer, so it has to have arrived before
    // the typing starts.
    ASSERT_TRUE(waitUntil([&] { return login->captchaInfo().captchaId.has_value(); }));

    typeInto("phoneField", kPhone);
    EXPECT_EQ(login->phone(), kPhone);
    EXPECT_TRUE(visible("phoneClearIcon"));
    EXPECT_FALSE(enabled("loginButton"));

    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focused(), item("passwordField"));
    typeText(kPassword);
    // Phone and password are enough: the button is enabled while the captcha field is still empty.
    EXPECT_TRUE(enabled("loginButton"));

    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focused(), item("captchaField"));
    const QString id = QString::fromStdString(*login->captchaInfo().captchaId);
    // The answer is read from the server's own state by captcha id. An unknown id would type
    // nothing, and the sign-in expected below would not happen.
    typeText(server->state().accounts.captchaAnswer(id).value_or(""));

    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focused(), item("loginButton"));
    // Checks the way back and also puts the focus into the captcha field, where the Return below
    // has to land.
    QTest::keyClick(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), item("captchaField"));

    // Return in the captcha field signs in, which leaves only "/home".
    QTest::keyClick(window.get(), Qt::Key_Return);
    // Signing in takes a round trip to the server, so the stack changes some time after the key
    // press.
    EXPECT_TRUE(waitUntil([&] { return router->stack() == QStringList{"/home"}; }));
    EXPECT_TRUE(appController->loggedIn());
}

TEST_F(AccountPagesTest, LoginPageClearIconEmptiesTheFieldAndDisablesTheButton) {
    login = makeLogin();
    loadPage("LoginPage", login.get());
    typeInto("passwordField", "pw");
    // Two characters is the shortest text that shows the clear icon. Neither value is well formed,
    // which does not matter to the button.
    typeInto("phoneField", "13");
    ASSERT_TRUE(enabled("loginButton"));
    ASSERT_TRUE(visible("phoneClearIcon"));
    click(item("phoneClearIcon"));
    EXPECT_EQ(text("phoneField"), "");
    EXPECT_EQ(login->phone(), "");
    EXPECT_FALSE(enabled("loginButton"));
    EXPECT_FALSE(visible("phoneClearIcon"));
    EXPECT_EQ(text("passwordField"), "pw");
}

TEST_F(AccountPagesTest, AreaCodeSheetListsTheCodesAndClosesOnAChoice) {
    login = makeLogin();
    loadPage("LoginPage", login.get());
    // Attached before the sheet opens, so that a signal sent at any point of the selection would
    // be counted.
    QSignalSpy selected(login.get(), &app::LoginController::selectedAreaCodeChanged);
    click(item("areaCodeSelector"));
    auto* sheet = window->findChild<QObject*>("areaCodeSheet");
    ASSERT_TRUE(sheet);
    // The sheet counts as opened only after its opening transition; a click before that could miss
    // the line.
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
    QQuickItem* line = visualItem(window->contentItem(), "areaCodeLine0");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->property("contentItem").value<QQuickItem*>()->property("text").toString(),
              "中国大陆(+86)");
    // There is a single area code, so no second line may exist.
    EXPECT_FALSE(visualItem(window->contentItem(), "areaCodeLine1"));
    click(line);
    EXPECT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }));
    EXPECT_EQ(login->selectedAreaCode(), 0);
    EXPECT_EQ(selected.size(), 0);  // the one entry was selected already
    EXPECT_EQ(text("areaCodeLabel"), "+86");
}

TEST_F(AccountPagesTest, RegisterPageStartsIdleInRegistrationMode) {
    registration = makeRegister({});
    loadPage("RegisterPage", registration.get());
    EXPECT_EQ(text("titleLabel"), "注册账号");
    EXPECT_EQ(text("smsButton"), "获取短信验证码");
    EXPECT_TRUE(enabled("smsButton"));
    // "提交" is always enabled; the checks run on the tap.
    EXPECT_TRUE(enabled("submitButton"));
    EXPECT_FALSE(item("consentBox")->property("checked").toBool());
    EXPECT_EQ(item("passwordField")->property("placeholderText").toString(),
              "请设置密码（6-20位数字及字母）");
    EXPECT_EQ(item("passwordField")->property("maximumLength").toInt(), 20);
    EXPECT_EQ(text("agreementLinkText"), "<用户服务协议 与隐私政策>");
}

TEST_F(AccountPagesTest, RegisterPageInRetrievalModeAndTheConsentRow) {
    registration = makeRegister({{"type", "forgetPassword"}});
    loadPage("RegisterPage", registration.get());
    EXPECT_EQ(text("titleLabel"), "找回密码");

    click(item("consentBox"));
    EXPECT_TRUE(registration->agreed());
    // Checked on both sides: the click has to reach the controller, and the box has to show it.
    EXPECT_TRUE(item("consentBox")->property("checked").toBool());

    click(item("agreementLinkText"));
    EXPECT_EQ(router->currentRoute(), "/agreement");
    // "/home" and "/login" from SetUp plus "/agreement". The registration page was loaded directly
    // and is not on the stack.
    EXPECT_EQ(router->stack().size(), 3);
    // The agreement controller was created by its route, so the test gets it from the registry.
    auto* agreement = registry.find<app::AgreementController>();
    ASSERT_TRUE(agreement);
    EXPECT_EQ(agreement->type(), "policy");
    ASSERT_TRUE(waitUntil([&] { return !agreement->content().isEmpty(); }));
    // The box keeps its state for the way back.
    EXPECT_TRUE(item("consentBox")->property("checked").toBool());

    click(item("consentBox"));
    EXPECT_FALSE(registration->agreed());
}

TEST_F(AccountPagesTest, RegisterPageSmsButtonFollowsTheCountdown) {
    registration = makeRegister({});
    loadPage("RegisterPage", registration.get());
    typeInto("phoneField", kPhone);
    click(item("smsButton"));
    ASSERT_TRUE(waitUntil([&] { return server->state().accounts.lastSms(kPhone).has_value(); }));
    EXPECT_TRUE(enabled("smsButton"));  // idle until the first tick
    // The first tick takes the count from its idle value of 60 to 59.
    ticker->fire();
    EXPECT_EQ(text("smsButton"), "59 s 后可以重试");
    EXPECT_FALSE(enabled("smsButton"));
    // The loop runs 60 times, for 59 down to 0 inclusive. 0 still belongs to the countdown, so one
    // tick more than the 59 that lead down to it is needed before the button is idle again.
    for (int second = 59; second >= 0; --second) {
        ticker->fire();
    }
    EXPECT_EQ(text("smsButton"), "获取短信验证码");
    EXPECT_TRUE(enabled("smsButton"));
}

TEST_F(AccountPagesTest, RegisterPageKeyboardRunsThroughTheFormAndSubmits) {
    registration = makeRegister({});
    loadPage("RegisterPage", registration.get());
    typeInto("phoneField", kPhone);
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focused(), item("passwordField"));
    // Six characters, the shortest password that passes. With the valid phone and a code that is
    // not empty, the consent is the only check left to fail.
    typeText("abcdef");
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focused(), item("smsCodeField"));
    typeText("123456");
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focused(), item("smsButton"));
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focused(), item("consentBox"));
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focused(), item("submitButton"));

    // Return in the code field submits: the consent is still missing.
    QSignalSpy snacks(&notifier, &app::Notifier::snackRequested);
    // The Tab sequence left the focus on the submit button, so it is moved back to test Return in
    // the field.
    item("smsCodeField")->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    // No waiting here: the check fails before any request is made, so the notice is there when
    // keyClick returns. The assertion also guards the index below.
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks[0][1].toString(), "请勾选同意用户协议隐私政策");
}

}  // namespace
