// The login page's controller against the real account server, opened through its own route.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "app/pages/account/login/LoginController.h"
#include "app/pages/mine/MineController.h"
#include "tests/pages/account/login/account_screen_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using app::LoginController;
using tmtest::await;
using tmtest::waitUntil;

// Exercises the login controller without a view: fields are changed through the calls a page would
// make, and the results are read from the server's request log, the stored prefs, the router stack
// and the notices. openLogin() has to come first in tests that use the controller member, since it
// sets that member and waits for the captcha that captchaId() and captchaAnswer() read. Requests
// are awaited to their end, except where a test deletes the controller while they are still under
// way.
class LoginControllerTest : public tmtest::AccountScreenTest {
protected:
    // Opens "/login" over "/home" and waits for the first captcha.
    void openLogin() {
        ASSERT_TRUE(router->toNamed("/login"));
        // The route creates the controller; the registry is where the test gets hold of it.
        controller = registry.find<LoginController>();
        ASSERT_TRUE(controller);
        ASSERT_TRUE(waitUntil([&] { return controller->captchaInfo().captchaId.has_value(); }));
    }
    QString captchaId() const {
        // Needs a captcha to have arrived: the optional is dereferenced without a check.
        return QString::fromStdString(*controller->captchaInfo().captchaId);
    }
    QString captchaAnswer() const {
        // The server knows the right answer for each id it handed out; an unknown id gives empty
        // text.
        return server->state().accounts.captchaAnswer(captchaId()).value_or("");
    }
    // "mobile", "pwd" and "captcha" are the field names that changeField() understands.
    void fill(const QString& phone, const QString& password, const QString& captcha) {
        controller->changeField("mobile", phone);
        controller->changeField("pwd", password);
        controller->changeField("captcha", captcha);
    }

    // Becomes null by itself when the controller is deleted, which is how tests see that the
    // page's controller is gone.
    QPointer<LoginController> controller;
};

TEST_F(LoginControllerTest, OpeningFetchesACaptchaTheViewCanShow) {
    openLogin();
    EXPECT_EQ(requestsTo("/base/captcha").size(), 1u);
    EXPECT_EQ(bodyOf(requestsTo("/base/captcha")[0]), Json::object());
    EXPECT_TRUE(controller->captchaImage().startsWith("data:image/png;base64,"));
    // Everything after the first comma is the Base64 payload; the part before it is the data URL
    // header.
    const QByteArray png =
        QByteArray::fromBase64(controller->captchaImage().section(',', 1).toLatin1());
    // The first bytes of every PNG file. The hex escape ends at "P", which is not a hex digit.
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(controller->selectedAreaCode(), 0);
    EXPECT_FALSE(controller->loginEnabled());
}

TEST_F(LoginControllerTest, TappingTheCaptchaReplacesIt) {
    openLogin();
    const QString first = captchaId();
    // Attached after the first captcha arrived, so the one change counted below is the
    // replacement.
    QSignalSpy changed(controller.data(), &LoginController::captchaInfoChanged);
    controller->tapCaptcha();
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1; }));
    EXPECT_NE(captchaId(), first);
}

TEST_F(LoginControllerTest, FieldsDriveTheButtonAndTheClearIcons) {
    openLogin();
    // Created after openLogin(), so that refreshes caused by the first captcha are not in the
    // count at the end.
    QSignalSpy refreshed(controller.data(), &app::Controller::refreshed);

    controller->changeField("mobile", "1");
    EXPECT_FALSE(controller->phoneClearVisible());
    controller->changeField("mobile", "13");
    EXPECT_TRUE(controller->phoneClearVisible());
    controller->changeField("mobile", "13800000000");
    EXPECT_FALSE(controller->loginEnabled());  // password still empty

    controller->changeField("pwd", "s");
    EXPECT_TRUE(controller->loginEnabled());
    EXPECT_FALSE(controller->passwordClearVisible());
    controller->changeField("pwd", "se");
    EXPECT_TRUE(controller->passwordClearVisible());

    // The captcha has no say in the button.
    controller->changeField("captcha", "12");
    EXPECT_TRUE(controller->loginEnabled());
    EXPECT_EQ(controller->captcha(), "12");

    // Clearing the phone disables the button though the password is still there.
    controller->clearField("mobile");
    EXPECT_EQ(controller->phone(), "");
    EXPECT_EQ(controller->password(), "se");
    EXPECT_FALSE(controller->loginEnabled());
    EXPECT_FALSE(controller->phoneClearVisible());

    controller->changeField("mobile", "13800000000");
    EXPECT_TRUE(controller->loginEnabled());
    controller->changeField("pwd", "");
    EXPECT_FALSE(controller->loginEnabled());

    // Every change and every clear notifies the view.
    EXPECT_EQ(refreshed.size(), 9);
}

TEST_F(LoginControllerTest, AreaCodeSelectionStaysInsideTheList) {
    openLogin();
    QSignalSpy changed(controller.data(), &LoginController::selectedAreaCodeChanged);
    // With one entry, 1 and -1 lie outside the list and are ignored. 0 is valid but already
    // selected, so it sends no signal either.
    controller->selectAreaCode(1);
    controller->selectAreaCode(-1);
    controller->selectAreaCode(0);
    EXPECT_EQ(controller->selectedAreaCode(), 0);
    EXPECT_EQ(changed.size(), 0);
    ASSERT_EQ(controller->areaCodeList().size(), 1);
    EXPECT_EQ(controller->areaCodeList()[0].toMap()["prefix"], "86");
}

TEST_F(LoginControllerTest, SuccessStoresTheUserSignsInAndLeavesOnlyHome) {
    openLogin();
    // The Mine page has been shown before: its account is fetched again after the sign-in.
    app::MineController mine(*appController, *client);
    // Answer and id are read before the sign-in, because success closes the page and its
    // controller goes with it.
    const QString answer = captchaAnswer();
    const QString id = captchaId();
    fill(kPhone, kPassword, answer);
    // Drops the captcha request and any earlier account fetch, so the counts below cover only what
    // the sign-in causes.
    server->state().requests.clear();

    await(controller->login());

    const auto login = requestsTo("/base/login");
    ASSERT_EQ(login.size(), 1u);
    // Compared as text, which also fixes the order of the keys in the request body.
    EXPECT_EQ(bodyOf(login[0]).dump(), Json({{"username", kPhone},
                                             {"password", kPassword},
                                             {"captcha", answer.toStdString()},
                                             {"captchaId", id.toStdString()}})
                                           .dump());

    const std::optional<std::string> stored = storedLoginText();
    ASSERT_TRUE(stored);
    const std::string token = Json::parse(*stored)["appToken"].get<std::string>();
    // Asks the server whom the stored token belongs to, which proves that it is the token the
    // server issued.
    const auto accountId = server->state().accounts.accountForToken(QString::fromStdString(token));
    ASSERT_TRUE(accountId);
    const std::optional<devserver::Account> account = server->state().accounts.account(*accountId);
    ASSERT_TRUE(account);
    // Nickname, picture and uuid are taken from the server's account instead of being written out,
    // since the server chooses them.
    EXPECT_EQ(*stored, R"({"unregistered":false,"appToken":")" + token + R"(","nickName":")" +
                           account->nickName.toStdString() + R"(","userName":"13800000000",)" +
                           R"("userPhoto":")" + account->headerImg.toStdString() + R"(","uid":")" +
                           account->uuid.toStdString() + R"(","authorityId":888,"status":1})");

    EXPECT_TRUE(appController->loggedIn());
    EXPECT_EQ(appController->loginUser().userName, kPhone);
    EXPECT_EQ(router->stack(), QStringList{"/home"});
    EXPECT_TRUE(waitUntil([&] { return requestsTo("/user/getUserInfo").size() == 1u; }));
    // The page's controller goes with its route.
    EXPECT_TRUE(waitUntil([&] { return controller.isNull(); }));
}

TEST_F(LoginControllerTest, WrongCaptchaFetchesANewOneAndStoresNothing) {
    openLogin();
    const QString firstId = captchaId();
    QString wrong = captchaAnswer();
    // Changes the first character so that it surely differs: a leading 1 becomes 2, anything else
    // becomes 1. For example "123456" turns into "223456", and "523456" into "123456".
    wrong[0] = wrong[0] == u'1' ? u'2' : u'1';
    fill(kPhone, kPassword, wrong);

    await(controller->login());

    ASSERT_TRUE(controller);
    EXPECT_NE(captchaId(), firstId);
    // One from opening the page and one after the rejection.
    EXPECT_EQ(requestsTo("/base/captcha").size(), 2u);
    EXPECT_FALSE(storedLoginText());
    EXPECT_FALSE(appController->loggedIn());
    EXPECT_EQ(router->stack(), (QStringList{"/home", "/login"}));
    // The fields keep their text; the server's message came as the client's toast.
    EXPECT_EQ(controller->phone(), kPhone);
    EXPECT_EQ(controller->captcha(), wrong);
    ASSERT_EQ(toasts->size(), 1);
    EXPECT_EQ((*toasts)[0][0].toString(), "验证码错误");
}

TEST_F(LoginControllerTest, EmptyCaptchaStillGoesToTheServer) {
    openLogin();
    fill(kPhone, kPassword, "");
    await(controller->login());
    ASSERT_EQ(requestsTo("/base/login").size(), 1u);
    // The controller does not check the captcha itself; an empty one is sent as empty text, and
    // the server decides.
    EXPECT_EQ(bodyOf(requestsTo("/base/login")[0])["captcha"], "");
    EXPECT_FALSE(storedLoginText());
}

TEST_F(LoginControllerTest, MalformedPhoneShowsTheNoticeAndSendsNothing) {
    openLogin();
    for (const char* phone : {"1380000000", "+8613800000", "13800000000\n", "138 0000 0000"}) {
        // Cleared on each pass, so the comparison below sees only the notice of this phone number.
        snacks->clear();
        fill(phone, kPassword, captchaAnswer());
        await(controller->login());
        EXPECT_EQ(snackTexts(), QStringList{"注意/手机号码格式错误，请重新填写"}) << phone;
    }
    EXPECT_TRUE(requestsTo("/base/login").empty());
    // Nothing was sent, so the captcha was not used up and the one from opening the page stays.
    EXPECT_EQ(requestsTo("/base/captcha").size(), 1u);
}

// An error code in an answer has the same effect as a wrong captcha: a new captcha is fetched and
// the page stays open.
TEST_F(LoginControllerTest, ServerErrorCodesCountAsRejections) {
    for (const char* fault : {"code500", "code7"}) {
        SCOPED_TRACE(fault);
        openLogin();
        const QString firstId = captchaId();
        fill(kPhone, kPassword, captchaAnswer());
        // Set after the page has opened, and only for the login path, so the captcha requests
        // still succeed.
        setFault("/base/login", fault);
        await(controller->login());
        ASSERT_TRUE(controller);
        EXPECT_NE(captchaId(), firstId);
        EXPECT_FALSE(storedLoginText());
        EXPECT_EQ(router->stack(), (QStringList{"/home", "/login"}));
        // The fault has to be gone before the next round, and back() closes the page so that
        // openLogin() can open it afresh.
        server->state().faults.clearAll();
        router->back();
    }
}

// A dropped connection is not a rejection: the captcha is kept and no second one is requested, so
// the user can try again with the same entries.
TEST_F(LoginControllerTest, NoAnswerLeavesEverythingAsItWas) {
    openLogin();
    const QString firstId = captchaId();
    fill(kPhone, kPassword, captchaAnswer());
    setFault("/base/login", "drop");
    await(controller->login());
    ASSERT_TRUE(controller);
    EXPECT_EQ(captchaId(), firstId);
    EXPECT_EQ(requestsTo("/base/captcha").size(), 1u);
    EXPECT_FALSE(storedLoginText());
    EXPECT_EQ(router->stack(), (QStringList{"/home", "/login"}));
}

TEST_F(LoginControllerTest, FailedCaptchaRequestKeepsTheShownOne) {
    openLogin();
    // A copy, so that the comparison below is with the earlier value and not with the controller's
    // current one.
    const app::CaptchaInfo shown = controller->captchaInfo();
    setFault("/base/captcha", "http500");
    await(controller->refreshCaptcha());
    EXPECT_EQ(controller->captchaInfo(), shown);
}

TEST_F(LoginControllerTest, LinksOpenRegistrationAndRetrieval) {
    openLogin();
    controller->openRegistration();
    EXPECT_EQ(router->stack(), (QStringList{"/home", "/login", "/registry"}));
    router->back();
    // Attached after the registration page was opened and closed, so only the retrieval page is
    // recorded.
    QSignalSpy pushed(router.get(), &app::Router::pushRequested);
    controller->openPasswordRetrieval();
    ASSERT_EQ(pushed.size(), 1);
    // The third argument of the signal carries the route's details, with the page parameters under
    // "params". The "type" key in them is what selects retrieval.
    EXPECT_EQ(pushed[0][2].toMap()["params"].toMap(), (QVariantMap{{"type", "forgetPassword"}}));
    EXPECT_EQ(pushed[0][3].toString(), "downToUp");
    controller->close();  // closes the retrieval page on top
    controller->close();  // and then the login page itself
    EXPECT_EQ(router->stack(), QStringList{"/home"});
}

// The page can close while a request is under way: the answer must find nothing to touch.
TEST_F(LoginControllerTest, ReleasedWhileSigningInTouchesNothing) {
    openLogin();
    fill(kPhone, kPassword, captchaAnswer());
    // Both requests are started but not awaited, so they are still open when the page closes
    // below.
    auto signIn = controller->login();
    auto captcha = controller->refreshCaptcha();
    router->back();  // releases the controller; it is deleted on the next turn of the loop
    // That turn comes before any answer: the answers must find the controller gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(controller.isNull());
    // Awaiting still ends normally although the controller no longer exists.
    await(std::move(signIn));
    await(std::move(captcha));
    // The request did reach the server, so what follows shows an answer being ignored and not a
    // request that was never made.
    EXPECT_EQ(requestsTo("/base/login").size(), 1u);
    EXPECT_FALSE(storedLoginText());
    EXPECT_EQ(router->stack(), QStringList{"/home"});
}

TEST_F(LoginControllerTest, DeletedRightAfterStartingTheRequestTouchesNothing) {
    // Built directly and owned by the test, so that reset() deletes it on the spot, with no turn
    // of the event loop in between as in the test above.
    auto standalone =
        std::make_unique<LoginController>(appController.get(), *client, *prefs, notifier, *router);
    // No route started this controller, so the captcha is requested by hand.
    await(standalone->refreshCaptcha());
    const QString id = QString::fromStdString(*standalone->captchaInfo().captchaId);
    // Written out because fill() works on the controller member, which is not set in this test.
    standalone->changeField("mobile", kPhone);
    standalone->changeField("pwd", kPassword);
    standalone->changeField("captcha", server->state().accounts.captchaAnswer(id).value_or(""));
    auto signIn = standalone->login();
    standalone.reset();
    await(std::move(signIn));  // ends once the (successful) answer came
    EXPECT_EQ(requestsTo("/base/login").size(), 1u);
    // The credentials and the captcha were right, so a controller still alive would have stored
    // the user here.
    EXPECT_FALSE(storedLoginText());
    EXPECT_FALSE(appController->loggedIn());
    EXPECT_EQ(router->stack(), QStringList{"/home"});
}

}  // namespace
