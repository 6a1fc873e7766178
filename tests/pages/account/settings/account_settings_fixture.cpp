/*
 * Runs the settings screens against a test server and gives the tests ways to sign in, store
 * credentials and look at the outcome. Signing in writes the login to the preferences and then
 * loads it from there, so the stored and the in-memory user start with the same token. It ends by
 * emptying the request log, which lets a test count only the requests made afterwards.
 */
#include "tests/pages/account/settings/account_settings_fixture.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/core/api/Endpoints.h"
#include "app/core/models/AccountModels.h"
#include "app/pages/account/settings/AccountSettingsRoutes.h"
#include "tests/support/qt_wait.h"

namespace tmtest {

void AccountSettingsFixture::SetUp() {
    ApiTestServer::SetUp();
    // A failed ASSERT in the base SetUp ends only that function, so the app must be kept from
    // starting without its server here.
    if (HasFatalFailure()) {
        return;
    }
    startApp([](app::AppServices& services) {
        return std::vector<app::RouteDefinition>{
            {"/home", {}, {}, {}, {}, {}},    {"/login", {}, "downToUp", {}, {}, {}},
            app::settingRoute(services),      app::editPasswordRoute(services),
            app::editNicknameRoute(services), app::editMobileRoute(services)};
    });
}

void AccountSettingsFixture::TearDown() {
    // The route controllers refer to the app-state controller: they go first.
    if (router) {
        router->offAllNamed("/home");
    }
    // Closed routes may leave controllers waiting for deferred deletion. They are deleted now,
    // before the base class takes down what they refer to.
    dropReleased();
    ApiTestServer::TearDown();
}

void AccountSettingsFixture::signInAsApp() {
    const auto captcha = await(app::api::captcha(*client));
    ASSERT_TRUE(captcha);
    const QString captchaId =
        QString::fromStdString((*captcha)["data"]["captchaId"].get<std::string>());
    // The expected captcha answer is read straight from the server's state. If there is none, an
    // empty answer is sent and the login assertion below reports the failure.
    const auto answer = server->state().accounts.captchaAnswer(captchaId);
    const auto login =
        await(app::api::login(*client, kPhone, kPassword, answer.value_or(""), captchaId));
    ASSERT_TRUE(login && (*login)["code"] == 0) << (login ? login->dump() : "no answer");
    const auto user = app::loginUserFromLoginData((*login)["data"]);
    ASSERT_TRUE(user);
    ASSERT_TRUE(prefs->setJson(app::prefs_keys::kLoginData, app::writeSignInLogin(*user)));
    appController->loadLoginUser();
    ASSERT_TRUE(appController->loggedIn());
    server->state().requests.clear();
}

void AccountSettingsFixture::storeCredentials(const std::string& password) {
    ASSERT_TRUE(
        prefs->setJson(app::prefs_keys::kAccountPw,
                       app::Json{{"account", kPhone}, {"password", password}, {"areaCode", "86"}}));
}

std::vector<app::Json> AccountSettingsFixture::requestsTo(const std::string& path) {
    std::vector<app::Json> matching;
    for (const app::Json& request : requests()) {
        if (request["path"] == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

bool AccountSettingsFixture::serverAcceptsSignIn(const std::string& password) {
    const app::BareAnswer answer = await(app::api::appRegister(
        *client, QString::fromLatin1(kPhone), QString::fromStdString(password), "86"));
    // A missing body also gives false, so false alone does not prove that the password was
    // refused.
    return answer.body && (*answer.body)["code"] == 0;
}

void AccountSettingsFixture::dropReleased() {
    // A null receiver means the pending deletions of all objects in this thread are carried out,
    // without waiting for control to return to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList AccountSettingsFixture::toastTexts() const {
    QStringList texts;
    for (const QList<QVariant>& toast : *toasts) {
        // Each recorded toast holds its text at index 0 and the information flag at index 1.
        texts << (toast.at(1).toBool() ? QStringLiteral("i:") : QString()) + toast.at(0).toString();
    }
    return texts;
}

}  // namespace tmtest
