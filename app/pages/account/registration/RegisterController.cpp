/*
 * Keeps the registration form's fields, runs the SMS countdown and sends the form to one of two
 * endpoints, chosen by the mode. The answer to an SMS request may carry an id, kept in smsCodeId_,
 * which submit() sends along with the code the user typed. Both coroutines copy the fields they
 * send before they suspend and watch the controller through a QPointer, since the page can close
 * while they wait. The ticker calls tick() once a second, which is the only place where the
 * countdown changes.
 */
#include "app/pages/account/registration/RegisterController.h"

#include "app/core/api/Endpoints.h"
#include "app/core/json/JsonFields.h"
#include "app/core/logging/AppLog.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/pages/account/login/FieldRules.h"
#include "app/pages/account/login/PhoneRules.h"
#include "app/pages/account/login/SignInAnswer.h"
#include "app/pages/account/login/SignInCompletion.h"
#include "app/pages/account/registration/QtPeriodicTicker.h"
#include "app/pages/account/registration/RegisterRules.h"

namespace app {

namespace {

constexpr std::chrono::seconds kCountdownStep{1};

}  // namespace

// The countdown begins at its idle value, so the SMS button is enabled before any request. The
// mode is read from the route parameters here and stays the same for the controller's life.
RegisterController::RegisterController(AppController* appController, ApiClient& api,
                                       PrefsHelper& prefs, Notifier& notifier, Router& router,
                                       const QVariantMap& routeParams,
                                       std::unique_ptr<PeriodicTicker> ticker)
    : appController_(appController),
      api_(api),
      prefs_(prefs),
      notifier_(notifier),
      router_(router),
      countdown_(kSmsCountdownIdle),
      ticker_(ticker ? std::move(ticker) : std::make_unique<QtPeriodicTicker>()),
      mode_(pageMethodFor(routeParams)) {}

RegisterController::~RegisterController() {
    // The ticker's callback holds a bare this, so it must not fire once destruction has begun,
    // even when onClose() was not called.
    ticker_->stop();
}

void RegisterController::onClose() {
    ticker_->stop();
}

QString RegisterController::title() const {
    return pageTitle(mode_);
}

QVariantList RegisterController::areaCodeList() const {
    return areaCodesForView();
}

bool RegisterController::phoneClearVisible() const {
    return showsClearIcon(phone_);
}

bool RegisterController::passwordClearVisible() const {
    return showsClearIcon(password_);
}

QString RegisterController::smsButtonLabel() const {
    // The app:: prefix is needed: inside the class the member of the same name hides the free
    // function.
    return app::smsButtonLabel(countdown_);
}

bool RegisterController::smsButtonEnabled() const {
    return app::smsButtonEnabled(countdown_);
}

void RegisterController::changeField(const QString& key, const QString& text) {
    if (key == QLatin1String(kPhoneKey)) {
        phone_ = text;
    } else if (key == QLatin1String(kSmsCodeKey)) {
        smsCode_ = text;
    } else if (key == QLatin1String(kPasswordKey)) {
        password_ = text;
    }
    // The clear icons and the field texts share the refreshed signal, so one call updates them
    // together.
    refresh();
}

void RegisterController::clearField(const QString& key) {
    if (key == QLatin1String(kPhoneKey)) {
        phone_.clear();
    } else if (key == QLatin1String(kPasswordKey)) {
        password_.clear();
    } else {
        // The SMS code has no clear icon, so its key ends here like an unknown one, without a
        // refresh.
        return;
    }
    refresh();
}

void RegisterController::selectAreaCode(int index) {
    // The size is cast to int to keep the comparison signed. Choosing the current line again emits
    // nothing.
    if (index < 0 || index >= static_cast<int>(areaCodes().size()) || index == selectedAreaCode_) {
        return;
    }
    selectedAreaCode_ = index;
    emit selectedAreaCodeChanged();
}

void RegisterController::setAgreement(const QVariant& ticked) {
    const bool agreed = ticked.isValid() && !ticked.isNull() && ticked.toBool();
    if (agreed == agreed_) {
        return;
    }
    agreed_ = agreed;
    emit agreedChanged();
}

void RegisterController::tick() {
    // Starting at 60, the first tick gives 59 and the 60th gives 0. The 61st finds 0, stops the
    // ticker and restores 60, so the button is disabled from one second after the start until 61
    // seconds after it.
    if (countdown_ <= 0) {
        ticker_->stop();
        countdown_ = kSmsCountdownIdle;
    } else {
        --countdown_;
    }
    emit pinCodeTimerChanged();
}

QCoro::Task<> RegisterController::requestSmsCode() {
    // Any value but 60 means a countdown is running, 0 included: the button then waits for one
    // more tick.
    if (countdown_ != kSmsCountdownIdle) {
        co_return;
    }
    if (!isValidPhone(phone_)) {
        notifier_.showSnack(QStringLiteral("注意"), QStringLiteral("请输入正确的手机号码"));
        co_return;
    }
    // The countdown runs whatever the server answers: the button is not for hammering. It stays
    // at idle until the first tick, so a second tap within that second sends again.
    ticker_->stop();
    // The callback can capture this because the controller owns the ticker and stops it in its
    // destructor.
    ticker_->start(kCountdownStep, [this] { tick(); });
    const QString phone = phone_;
    // at() throws on an index outside the list; selectAreaCode() lets only valid ones through, and
    // the initial 0 needs a list that is not empty.
    const QString prefix = areaCodes().at(static_cast<std::size_t>(selectedAreaCode_)).prefix;
    QPointer<RegisterController> self(this);
    const std::optional<Json> answer = co_await api::getSmsCodeId(api_, phone, prefix);
    // self is tested before any member is used: it is null when the controller was destroyed
    // during the wait.
    if (!self || !answer) {
        co_return;
    }
    // This endpoint reports success as 200, not 0.
    if (answerCodeIs(*answer, 200)) {
        notifier_.showSnack(QStringLiteral("成功"), QStringLiteral("验证码已发送，请查看"));
    }
    // The id is taken whatever the answer's code was. An answer without "data" leaves the id of an
    // earlier request in place.
    if (const auto data = answer->find("data"); data != answer->end()) {
        TextField id = readTextField(*data, "smsCodeId");
        if (id.kind == TextField::Kind::Text) {
            smsCodeId_ = std::move(id.text);
        } else if (id.wrongKind()) {
            AppLog::logger().error("the SMS answer's smsCodeId is not a text; ignored");
        }
    }
}

QCoro::Task<> RegisterController::submit() {
    // One snapshot serves both the checks and the request, so what is sent is what was checked,
    // even if the user goes on typing.
    const RegisterForm form{phone_, password_, smsCode_, agreed_};
    if (const std::optional<QString> problem = firstSubmitProblem(form)) {
        notifier_.showSnack(QStringLiteral("提示"), *problem);
        co_return;
    }
    const QString smsCodeId = smsCodeId_;
    QPointer<RegisterController> self(this);
    std::optional<Json> answer;
    if (mode_ == PageMethod::forgetpassword) {
        answer =
            co_await api::forgetPassword(api_, form.phone, form.password, form.smsCode, smsCodeId);
    } else {
        answer =
            co_await api::registerAccount(api_, form.phone, form.password, form.smsCode, smsCodeId);
    }
    if (!self || !answer) {
        co_return;
    }
    const std::optional<LoginUser> user = signedInUserFromAnswer(*answer);
    if (!user) {
        // Code 0 without a usable login contradicts itself and is logged. With any other code the
        // method just ends and the page stays open with its fields.
        if (answerCodeIs(*answer, 0)) {
            AppLog::logger().error("the {} answer reported success without a usable login",
                                   pageMethodText(mode_).toStdString());
        }
        co_return;
    }
    // Announced once the login is stored, so that a failed store does not claim a sign-in. The
    // notifier outlives this page, which the completion closes.
    Notifier& notifier = notifier_;
    if (completeSignIn(*user, prefs_, appController_, router_)) {
        notifier.showSnack(QStringLiteral("成功"), QStringLiteral("登录成功"));
    }
}

void RegisterController::tapSmsButton() {
    // A QCoro task starts at once and runs on after the returned object is dropped, so ignoring
    // the result does not cancel the request.
    requestSmsCode();
}

void RegisterController::tapSubmit() {
    submit();
}

void RegisterController::openAgreement() {
    router_.toNamed(QStringLiteral("/agreement"),
                    {{QStringLiteral("type"), QStringLiteral("policy")}});
}

void RegisterController::openLogin() {
    router_.toNamed(QStringLiteral("/login"));
}

void RegisterController::close() {
    router_.back();
}

}  // namespace app
