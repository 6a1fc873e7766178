// The registration page's controller against the real account server: the SMS countdown on a
// hand-driven ticker, the submission checks, and both modes end to end.
#include <gtest/gtest.h>

#include "app/pages/agreement/AgreementController.h"

#include "app/core/api/Endpoints.h"
#include "app/pages/account/registration/RegisterController.h"
#include "tests/pages/account/login/account_screen_fixture.h"
#include "tests/pages/account/registration/manual_ticker.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using app::PageMethod;
using app::RegisterController;
using tmtest::await;
using tmtest::waitUntil;

// Needs to be free on the server at the start of a test: RegistrationSignsTheNewAccountIn
// registers it, while kPhone already has an account with kPassword.
constexpr const char* kNewPhone = "13900000001";

// Tests get their controller in one of two ways. make() builds one that the test owns and that
// counts down on a ManualTicker, so time moves only through ticker->fire(). openRegistry() goes
// through the router, which shows what happens to the route stack, but there `ticker` is never set
// and must not be touched.
class RegisterControllerTest : public tmtest::AccountScreenTest {
protected:
    // A controller outside any route, on a hand-driven ticker of its own (the latest one made
    // is `ticker`).
    std::unique_ptr<RegisterController> make(const QVariantMap& params = {}) {
        // Each controller gets a fresh record, and this drops the fixture's share of the previous
        // one. A test with two controllers has to copy `ticker` before the second make() if it
        // still wants to look at the first.
        ticker = std::make_shared<tmtest::TickerRecord>();
        return std::make_unique<RegisterController>(appController.get(), *client, *prefs, notifier,
                                                    *router, params,
                                                    std::make_unique<tmtest::ManualTicker>(ticker));
    }
    // Opens "/registry" over "/home" -> "/login" through the app's route.
    RegisterController* openRegistry(const QVariantMap& params) {
        // Puts "/login" under the page, so a successful submission has more than its own page to
        // clear: the stack goes from three routes to "/home" alone.
        router->toNamed("/login");
        router->toNamed("/registry", params);
        // The pointer is borrowed and can be null when the route made no controller, so callers
        // assert it before use.
        return registry.find<RegisterController>();
    }
    // Requests an SMS code and types it in; returns the id the server gave it.
    QString fetchSmsCode(RegisterController& controller, const QString& phone) {
        // Fields are addressed by string keys: "mobile", "pwd" and "pin".
        controller.changeField("mobile", phone);
        // Has to finish before the server's state is read, since the code exists there only once
        // the request has been handled.
        await(controller.requestSmsCode());
        const auto sms = server->state().accounts.lastSms(phone);
        EXPECT_TRUE(sms);
        // A fatal ASSERT cannot be used in a function that returns a value, so the missing SMS is
        // recorded by EXPECT and this return avoids reading an empty result.
        if (!sms) {
            return {};
        }
        controller.changeField("pin", sms->code);
        return sms->smsCodeId;
    }
    // A successful sign-in with a password, through the server's own login.
    bool canSignIn(const QString& phone, const QString& password) {
        // Asks the server rather than the app's own state, so it proves which password the account
        // really has. Login needs a solved captcha, so one is requested first and its id leads to
        // the answer held in the server's state.
        const auto captcha = await(app::api::captcha(*client));
        if (!captcha) {
            return false;
        }
        const QString id =
            QString::fromStdString((*captcha)["data"]["captchaId"].get<std::string>());
        // With no answer on record the login goes out with an empty one instead of the test
        // failing on an empty optional.
        const QString answer = server->state().accounts.captchaAnswer(id).value_or("");
        const auto login = await(app::api::login(*client, phone, password, answer, id));
        // Both parts matter: a request without an answer and an answer with a code other than 0
        // each count as not signed in.
        return login && (*login)["code"] == 0;
    }

    // Shared with the ManualTicker inside the controller, so it can still be read after the
    // controller is destroyed.
    std::shared_ptr<tmtest::TickerRecord> ticker;
};

// What decides is whether "type" is present, not what it says: an empty text and even "registry"
// select password retrieval, and only a missing parameter selects registration.
TEST_F(RegisterControllerTest, TheRouteParameterTypeSelectsTheMode) {
    struct Case {
        const char* what;
        QVariantMap params;
        PageMethod mode;
        const char* title;
    };
    const Case cases[] = {
        {"no parameter", {}, PageMethod::registry, "注册账号"},
        {"forgetPassword", {{"type", "forgetPassword"}}, PageMethod::forgetpassword, "找回密码"},
        {"empty text", {{"type", ""}}, PageMethod::forgetpassword, "找回密码"},
        {"registry", {{"type", "registry"}}, PageMethod::forgetpassword, "找回密码"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(router->toNamed("/registry", c.params)) << c.what;
        RegisterController* controller = registry.find<RegisterController>();
        ASSERT_TRUE(controller) << c.what;
        EXPECT_EQ(controller->mode(), c.mode) << c.what;
        EXPECT_EQ(controller->title(), c.title) << c.what;
        EXPECT_EQ(controller->passwordRetrieval(), c.mode == PageMethod::forgetpassword);
        // Takes the page off again so that every case opens it from the same stack.
        router->back();
    }
}

// Follows one whole cycle. 60 is both the idle value and the starting point, so the first tick
// gives 59, the 60th gives 0 and the 61st returns to 60 and stops the ticker.
TEST_F(RegisterControllerTest, CountdownRunsSixtyToZeroOneStepPerTickThenIdles) {
    auto controller = make();
    // Attached before the request, so the total checked after the last tick would also include a
    // change signalled by the request itself.
    QSignalSpy timerChanged(controller.get(), &RegisterController::pinCodeTimerChanged);
    EXPECT_EQ(controller->smsButtonLabel(), "获取短信验证码");
    EXPECT_TRUE(controller->smsButtonEnabled());

    controller->changeField("mobile", kPhone);
    await(controller->requestSmsCode());
    ASSERT_TRUE(ticker->active);
    EXPECT_EQ(ticker->interval, std::chrono::seconds(1));
    // Idle until the first tick.
    EXPECT_EQ(controller->countdown(), 60);
    // The button depends on the count, not on the ticker: at 60 it stays enabled although the
    // ticker already runs.
    EXPECT_TRUE(controller->smsButtonEnabled());

    ticker->fire();
    EXPECT_EQ(controller->countdown(), 59);
    EXPECT_EQ(controller->smsButtonLabel(), "59 s 后可以重试");
    EXPECT_FALSE(controller->smsButtonEnabled());

    // A tap now does nothing: no request, no restart.
    await(controller->requestSmsCode());
    // Still the one request and the one start from before the tap, which came while the count
    // stood at 59.
    EXPECT_EQ(requestsTo("/register/getSmsCodeId").size(), 1u);
    EXPECT_EQ(ticker->starts, 1);

    // 59 ticks, from 58 down to 0. With the tick before the loop that makes 60.
    for (int expected = 58; expected >= 0; --expected) {
        ticker->fire();
        ASSERT_EQ(controller->countdown(), expected);
    }
    EXPECT_EQ(controller->smsButtonLabel(), "0 s 后可以重试");
    EXPECT_FALSE(controller->smsButtonEnabled());
    // Zero is still part of the countdown: the button stays disabled and the ticker runs until one
    // more tick ends it.
    EXPECT_TRUE(ticker->active);

    // The 61st tick: back to idle, timer cancelled, button enabled again.
    ticker->fire();
    EXPECT_EQ(controller->countdown(), 60);
    EXPECT_EQ(controller->smsButtonLabel(), "获取短信验证码");
    EXPECT_TRUE(controller->smsButtonEnabled());
    EXPECT_FALSE(ticker->active);
    // One signal per tick: 1 for 59, 59 in the loop and 1 for the return to 60. Starting the
    // countdown adds none.
    EXPECT_EQ(timerChanged.size(), 61);

    ticker->fire();  // a cancelled timer does not tick
    EXPECT_EQ(controller->countdown(), 60);

    // Back at idle, a request is accepted again; `starts` adds up over the record's life, hence 2.
    await(controller->requestSmsCode());
    EXPECT_EQ(requestsTo("/register/getSmsCodeId").size(), 2u);
    EXPECT_EQ(ticker->starts, 2);
}

// Between the request and the first tick the count is still 60, which reads as idle, so a second
// tap is not blocked. It sends another request and starts the same ticker again, and one tick
// still takes off one step only.
TEST_F(RegisterControllerTest, SecondTapWithinTheFirstSecondSendsAgainAndRestarts) {
    auto controller = make();
    controller->changeField("mobile", kPhone);
    await(controller->requestSmsCode());
    await(controller->requestSmsCode());
    EXPECT_EQ(requestsTo("/register/getSmsCodeId").size(), 2u);
    EXPECT_EQ(ticker->starts, 2);
    ticker->fire();
    EXPECT_EQ(controller->countdown(), 59);
}

TEST_F(RegisterControllerTest, SmsRequestSendsPhoneAndAreaCodeAndKeepsTheId) {
    auto controller = make();
    const QString id = fetchSmsCode(*controller, kNewPhone);
    const auto sent = requestsTo("/register/getSmsCodeId");
    ASSERT_EQ(sent.size(), 1u);
    // Comparing the dumped text fixes the key order and rules out extra fields, not just the two
    // values.
    EXPECT_EQ(bodyOf(sent[0]).dump(), R"({"username":"13900000001","areaCode":"86"})");
    EXPECT_EQ(controller->smsCodeId(), id);
    EXPECT_EQ(snackTexts(), QStringList{"成功/验证码已发送，请查看"});
}

// Ten digits, one short of a full number. The check comes before both the request and the
// countdown, so neither happens.
TEST_F(RegisterControllerTest, InvalidPhoneAtTheSmsRequestStartsNothing) {
    auto controller = make();
    controller->changeField("mobile", "1390000000");
    await(controller->requestSmsCode());
    EXPECT_EQ(snackTexts(), QStringList{"注意/请输入正确的手机号码"});
    EXPECT_EQ(ticker->starts, 0);
    EXPECT_TRUE(requestsTo("/register/getSmsCodeId").empty());
}

// The countdown does not wait for a good answer: it runs after a refusal as well as after a
// dropped connection. Only the id stays empty and no success message appears.
TEST_F(RegisterControllerTest, RejectedOrUnansweredSmsRequestStillCountsDown) {
    for (const char* fault : {"code7", "drop"}) {
        SCOPED_TRACE(fault);
        snacks->clear();
        auto controller = make();
        controller->changeField("mobile", kNewPhone);
        setFault("/register/getSmsCodeId", fault);
        await(controller->requestSmsCode());
        EXPECT_TRUE(ticker->active);
        EXPECT_EQ(controller->smsCodeId(), "");
        // Only success messages are ruled out; a snack about the failure would pass.
        EXPECT_TRUE(snackTexts().filter("成功").isEmpty());
        ticker->fire();
        EXPECT_EQ(controller->countdown(), 59);
        controller.reset();
    }
}

// The steps build on each other: each keeps what the earlier ones entered, so the message moves on
// to the next unmet check. The order is phone, password, SMS code, agreement. Five characters
// ("abcde") repeat the password message and six ("abcdef") get past it.
TEST_F(RegisterControllerTest, SubmitChecksInOrderAndSendsNothingUntilAllPass) {
    auto controller = make();
    struct Step {
        std::function<void()> change;
        const char* message;
    };
    // The first step changes nothing, which tests the empty form. The last passes a null QVariant,
    // which has to count as not agreed.
    const Step steps[] = {
        {[] {}, "提示/手机号填写不正确"},
        {[&] { controller->changeField("mobile", "13800000000"); }, "提示/密码填写不正确(至少6位)"},
        {[&] { controller->changeField("pwd", "abcde"); }, "提示/密码填写不正确(至少6位)"},
        {[&] { controller->changeField("pwd", "abcdef"); }, "提示/短信验证码填写不正确"},
        {[&] { controller->changeField("pin", "123456"); }, "提示/请勾选同意用户协议隐私政策"},
        {[&] { controller->setAgreement(QVariant()); }, "提示/请勾选同意用户协议隐私政策"},
    };
    for (const Step& step : steps) {
        // Leaves only this step's message to compare; otherwise the list would grow with every
        // round.
        snacks->clear();
        step.change();
        await(controller->submit());
        EXPECT_EQ(snackTexts(), QStringList{step.message});
    }
    EXPECT_TRUE(requestsTo("/register").empty());

    // All checks pass: now it goes out (and the server refuses the made-up code).
    snacks->clear();
    controller->setAgreement(true);
    await(controller->submit());
    ASSERT_EQ(requestsTo("/register").size(), 1u);
    // smsCodeId is empty because no SMS was requested here. The checks look at the typed code
    // only, so the missing id does not hold the submission back.
    EXPECT_EQ(
        bodyOf(requestsTo("/register")[0]).dump(),
        R"({"username":"13800000000","password":"abcdef","smsCode":"123456","smsCodeId":""})");
    EXPECT_TRUE(snackTexts().isEmpty());
}

// A clear icon needs at least two characters: "1" and "a" show none, "13" and "ab" do. Clearing
// one field leaves the others as they were.
TEST_F(RegisterControllerTest, ClearIconsAndFieldKeys) {
    auto controller = make();
    controller->changeField("mobile", "1");
    controller->changeField("pwd", "a");
    EXPECT_FALSE(controller->phoneClearVisible());
    EXPECT_FALSE(controller->passwordClearVisible());
    controller->changeField("mobile", "13");
    controller->changeField("pwd", "ab");
    controller->changeField("pin", "12");
    EXPECT_TRUE(controller->phoneClearVisible());
    EXPECT_TRUE(controller->passwordClearVisible());
    controller->clearField("pwd");
    controller->clearField("pin");  // the code row has no clear icon
    EXPECT_EQ(controller->password(), "");
    EXPECT_EQ(controller->phone(), "13");
    EXPECT_EQ(controller->smsCode(), "12");
}

// Runs the whole registration through the route: SMS code, submission, then the sign-in that
// follows by itself. The outcome is checked in the message, the stored login data, the app state,
// the stack and finally on the server.
TEST_F(RegisterControllerTest, RegistrationSignsTheNewAccountIn) {
    RegisterController* controller = openRegistry({});
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->mode(), PageMethod::registry);
    const QString smsCodeId = fetchSmsCode(*controller, kNewPhone);
    controller->changeField("pwd", "abc123");
    controller->setAgreement(true);
    // Drops the message that the SMS request left, so only those of the submission are compared.
    snacks->clear();

    await(controller->submit());

    const auto sent = requestsTo("/register");
    // The SMS request went to a longer path that also begins with "/register", and it is not
    // counted here.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bodyOf(sent[0])["smsCodeId"], smsCodeId.toStdString());
    EXPECT_EQ(snackTexts(), QStringList{"成功/登录成功"});
    const auto stored = prefs->getJsonObject(app::prefs_keys::kLoginData);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["userName"], kNewPhone);
    // The key has to be absent altogether, not merely false.
    EXPECT_FALSE(stored->contains("isAdmin"));
    EXPECT_TRUE(appController->loggedIn());
    EXPECT_EQ(router->stack(), QStringList{"/home"});
    EXPECT_TRUE(canSignIn(kNewPhone, "abc123"));
}

// The same form in the other mode goes to another endpoint, and the test makes sure the
// registration one stays unused.
TEST_F(RegisterControllerTest, RetrievalSetsTheNewPasswordAndSignsIn) {
    RegisterController* controller = openRegistry({{"type", "forgetPassword"}});
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->mode(), PageMethod::forgetpassword);
    fetchSmsCode(*controller, kPhone);
    controller->changeField("pwd", "new-pass-9");
    controller->setAgreement(true);
    snacks->clear();

    await(controller->submit());

    EXPECT_EQ(requestsTo("/register/forgetPassword").size(), 1u);
    EXPECT_TRUE(requestsTo("/register").empty());
    EXPECT_EQ(snackTexts(), QStringList{"成功/登录成功"});
    EXPECT_TRUE(appController->loggedIn());
    EXPECT_EQ(appController->loginUser().userName, kPhone);
    EXPECT_EQ(router->stack(), QStringList{"/home"});
    EXPECT_TRUE(canSignIn(kPhone, "new-pass-9"));
    // The old password has to fail too, otherwise the new one could have been added without
    // replacing it.
    EXPECT_FALSE(canSignIn(kPhone, kPassword));
}

TEST_F(RegisterControllerTest, RejectedSubmissionKeepsThePage) {
    RegisterController* controller = openRegistry({});
    ASSERT_TRUE(controller);
    fetchSmsCode(*controller, kNewPhone);
    // Guarantees a mismatch: normally "000000", but "111111" should the server have issued
    // "000000" itself.
    const QString wrongCode = controller->smsCode() == "000000" ? "111111" : "000000";
    controller->changeField("pin", wrongCode);
    controller->changeField("pwd", "abc123");
    controller->setAgreement(true);
    snacks->clear();

    await(controller->submit());

    EXPECT_EQ(requestsTo("/register").size(), 1u);
    EXPECT_TRUE(snackTexts().isEmpty());
    EXPECT_EQ(toasts->size(), 1);  // the server's message, shown by the client
    EXPECT_FALSE(prefs->getJson(app::prefs_keys::kLoginData));
    EXPECT_FALSE(appController->loggedIn());
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(router->stack(), (QStringList{"/home", "/login", "/registry"}));
    // What the user typed survives the refusal, so the form can be corrected and sent again.
    EXPECT_EQ(controller->password(), "abc123");
}

TEST_F(RegisterControllerTest, LinksAndClose) {
    RegisterController* controller = openRegistry({});
    ASSERT_TRUE(controller);
    QSignalSpy pushed(router.get(), &app::Router::pushRequested);
    controller->openAgreement();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(router->currentRoute(), "/agreement");
    EXPECT_EQ(pushed[0][2].toMap()["params"].toMap(), (QVariantMap{{"type", "policy"}}));
    auto* agreement = registry.find<app::AgreementController>();
    ASSERT_TRUE(agreement);
    // The agreement text arrives asynchronously, so the test waits for it before leaving the page.
    ASSERT_TRUE(tmtest::waitUntil([&] { return !agreement->content().isEmpty(); }));
    router->back();
    controller->openLogin();
    // openLogin() pushes a second "/login" on top instead of going back to the one below, while
    // close() takes off just the registration page.
    EXPECT_EQ(router->stack(), (QStringList{"/home", "/login", "/registry", "/login"}));
    router->back();
    controller->close();
    EXPECT_EQ(router->stack(), (QStringList{"/home", "/login"}));
}

TEST_F(RegisterControllerTest, ClosingThePageStopsTheCountdown) {
    auto controller = make();
    controller->changeField("mobile", kPhone);
    await(controller->requestSmsCode());
    ticker->fire();
    ASSERT_TRUE(ticker->active);
    controller->onClose();
    EXPECT_FALSE(ticker->active);
    ticker->fire();
    // Stopping freezes the count at 59 and does not reset it to 60; the tick before this line has
    // no effect because the ticker is inactive.
    EXPECT_EQ(controller->countdown(), 59);
}

// The page can close while a request is under way: the answer must find nothing to touch.
TEST_F(RegisterControllerTest, DeletedRightAfterStartingARequestTouchesNothing) {
    // Two controllers are deleted with a request under way, one during its SMS request and one
    // during its submission, to cover both paths.
    auto controller = make();
    fetchSmsCode(*controller, kNewPhone);
    controller->changeField("pwd", "abc123");
    controller->setAgreement(true);
    ticker->fire();  // counting, so the timer is live when the controller goes
    // The next make() points `ticker` at a new record, so this copy is the only way left to see
    // the first controller's ticker.
    const auto submitTicker = ticker;

    auto other = make();
    other->changeField("mobile", kPhone);
    auto sms = other->requestSmsCode();
    // The request has been started but not awaited, so its answer can only arrive after the
    // controller is gone.
    other.reset();
    auto submit = controller->submit();
    controller.reset();
    EXPECT_FALSE(submitTicker->alive);
    EXPECT_FALSE(ticker->alive);

    await(std::move(submit));  // each ends once its answer came
    await(std::move(sms));
    // Both requests did reach the server; the two SMS requests are the one from fetchSmsCode and
    // the one from `other`. The answer to the submission then signs nobody in and moves no route.
    EXPECT_EQ(requestsTo("/register").size(), 1u);
    EXPECT_EQ(requestsTo("/register/getSmsCodeId").size(), 2u);
    EXPECT_FALSE(prefs->getJson(app::prefs_keys::kLoginData));
    EXPECT_FALSE(appController->loggedIn());
    EXPECT_EQ(snackTexts(), QStringList{"成功/验证码已发送，请查看"});  // the first request's only
    EXPECT_EQ(router->stack(), QStringList{"/home"});
}

}  // namespace
