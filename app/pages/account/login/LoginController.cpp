/*
 * Holds what the user types on the login page, fetches the captcha and runs the sign-in. Edits
 * arrive through changeField() and clearField(), which update the texts and the button state
 * before calling refresh(). The two network operations are coroutines; each tests a guarded
 * pointer after its request, because the page may close while the answer is on its way. An answer
 * to login() that does not end in a stored login leads to refreshCaptcha(), since a captcha serves
 * for one attempt.
 */
#include "app/pages/account/login/LoginController.h"

#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/pages/account/login/FieldRules.h"
#include "app/pages/account/login/PhoneRules.h"
#include "app/pages/account/login/SignInAnswer.h"
#include "app/pages/account/login/SignInCompletion.h"

namespace app {

namespace {

QString toQString(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

}  // namespace

LoginController::LoginController(AppController* appController, ApiClient& api, PrefsHelper& prefs,
                                 Notifier& notifier, Router& router)
    : appController_(appController),
      api_(api),
      prefs_(prefs),
      notifier_(notifier),
      router_(router) {}

void LoginController::onStart() {
    refreshCaptcha();
}

QVariantList LoginController::areaCodeList() const {
    return areaCodesForView();
}

bool LoginController::phoneClearVisible() const {
    return showsClearIcon(phone_);
}

bool LoginController::passwordClearVisible() const {
    return showsClearIcon(password_);
}

QString LoginController::captchaImage() const {
    if (!captchaInfo_.picPath) {
        return {};
    }
    // A data address: whatever precedes the comma describes the picture, the rest is the picture
    // in standard base64. It is decoded here so that a broken picture shows nothing rather than a
    // broken image.
    const QString picPath = QString::fromStdString(*captchaInfo_.picPath);
    // Without a comma indexOf() gives -1, so mid(0) takes the whole text as base64.
    const qsizetype comma = picPath.indexOf(u',');
    const auto decoded = QByteArray::fromBase64Encoding(picPath.mid(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Empty input decodes without an error, so the empty result needs its own test.
    if (!decoded || decoded.decoded.isEmpty()) {
        AppLog::logger().error("the captcha picture is not base64; not shown");
        return {};
    }
    // Encoded again from the decoded bytes, so the address has the same prefix whatever the server
    // put before the comma.
    return QStringLiteral("data:image/png;base64,") +
           QString::fromLatin1(decoded.decoded.toBase64());
}

void LoginController::changeField(const QString& key, const QString& text) {
    if (key == QLatin1String(kPhoneKey)) {
        phone_ = text;
    } else if (key == QLatin1String(kPasswordKey)) {
        password_ = text;
    } else if (key == QLatin1String(kCaptchaKey)) {
        captcha_ = text;
    }
    // Runs before refresh(), so that views reading the properties then find the button state
    // matching the new text.
    updateLoginEnabled();
    refresh();
}

void LoginController::clearField(const QString& key) {
    if (key == QLatin1String(kPhoneKey)) {
        phone_.clear();
    } else if (key == QLatin1String(kPasswordKey)) {
        password_.clear();
    } else {
        return;
    }
    // No need to ask the rule: with the phone or the password empty it is false whatever the other
    // field holds.
    loginEnabled_ = false;
    refresh();
}

void LoginController::selectAreaCode(int index) {
    if (index < 0 || index >= static_cast<int>(areaCodes().size()) || index == selectedAreaCode_) {
        return;
    }
    selectedAreaCode_ = index;
    emit selectedAreaCodeChanged();
}

void LoginController::updateLoginEnabled() {
    // The qualifier is needed because the member loginEnabled() hides the free function of that
    // name.
    loginEnabled_ = app::loginEnabled(phone_, password_);
}

QCoro::Task<> LoginController::refreshCaptcha() {
    QPointer<LoginController> self(this);
    const std::optional<Json> answer = co_await api::captcha(api_);
    // The pointer is tested first: once the controller is gone, captchaInfo_ must not be written.
    if (!self || !answer) {
        co_return;
    }
    const auto data = answer->find("data");
    if (data == answer->end() || !data->is_object()) {
        AppLog::logger().error("captcha answer without data; the captcha stays");
        co_return;
    }
    auto info = readRecord<CaptchaInfo>(*data);
    if (!info) {
        AppLog::logger().error("captcha answer unreadable ({}); the captcha stays", info.error);
        co_return;
    }
    captchaInfo_ = std::move(*info.value);
    emit captchaInfoChanged();
}

QCoro::Task<> LoginController::login() {
    // A malformed number stops here, before anything is sent, so the captcha shown remains usable.
    if (!isValidPhone(phone_)) {
        notifier_.showSnack(QStringLiteral("注意"), QStringLiteral("手机号码格式错误，请重新填写"));
        co_return;
    }
    // The area code is not part of the sign-in: accounts are kept by the bare number.
    const QString phone = phone_;
    // Copied before the wait, so the request keeps the values of the moment of the tap even if the
    // user goes on typing.
    const QString password = password_;
    const QString captcha = captcha_;
    // Must belong to the picture on screen, as the server matches the typed captcha by this ID; a
    // missing one is sent as empty text.
    const QString captchaId = toQString(captchaInfo_.captchaId);
    QPointer<LoginController> self(this);
    const std::optional<Json> answer =
        co_await api::login(api_, phone, password, captcha, captchaId);
    if (!self || !answer) {
        co_return;
    }
    const std::optional<LoginUser> user = signedInUserFromAnswer(*answer);
    // completeSignIn() returns false when the login could not be stored. The page is then still
    // open, and control falls through to fetch a new captcha.
    if (user && completeSignIn(*user, prefs_, appController_, router_)) {
        co_return;  // the page is gone: nothing here may be touched any more
    }
    // Separates a malformed success, which is logged, from an ordinary refusal by the server.
    if (!user && answerCodeIs(*answer, 0)) {
        AppLog::logger().error("the sign-in answer reported success without a usable login");
    }
    // The server has used up the captcha either way.
    co_await refreshCaptcha();
}

void LoginController::tapCaptcha() {
    refreshCaptcha();
}

void LoginController::tapLogin() {
    login();
}

void LoginController::openRegistration() {
    router_.toNamed(QStringLiteral("/registry"));
}

// Opens the same route as registration; the "type" argument is what tells the two apart.
void LoginController::openPasswordRetrieval() {
    router_.toNamed(QStringLiteral("/registry"),
                    {{QStringLiteral("type"), QStringLiteral("forgetPassword")}});
}

void LoginController::close() {
    router_.back();
}

}  // namespace app
