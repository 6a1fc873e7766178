// The registration page's controller, for both of its modes (a new account, or a new password):
// the typed phone, password and SMS code, the consent, the SMS countdown and the submission.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "app/core/routing/Controller.h"
#include "app/pages/account/registration/PageMethod.h"
#include "app/pages/account/registration/PeriodicTicker.h"

namespace app {

class ApiClient;
class AppController;
class Notifier;
class PrefsHelper;
class Router;

class RegisterController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /registry route")
    Q_PROPERTY(bool passwordRetrieval READ passwordRetrieval CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int selectedAreaCode READ selectedAreaCode NOTIFY selectedAreaCodeChanged)
    Q_PROPERTY(QVariantList areaCodes READ areaCodeList CONSTANT)
    Q_PROPERTY(bool agreed READ agreed NOTIFY agreedChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY refreshed)
    Q_PROPERTY(QString smsCode READ smsCode NOTIFY refreshed)
    Q_PROPERTY(QString password READ password NOTIFY refreshed)
    Q_PROPERTY(bool phoneClearVisible READ phoneClearVisible NOTIFY refreshed)
    Q_PROPERTY(bool passwordClearVisible READ passwordClearVisible NOTIFY refreshed)
    Q_PROPERTY(int countdown READ countdown NOTIFY pinCodeTimerChanged)
    Q_PROPERTY(QString smsButtonLabel READ smsButtonLabel NOTIFY pinCodeTimerChanged)
    Q_PROPERTY(bool smsButtonEnabled READ smsButtonEnabled NOTIFY pinCodeTimerChanged)
public:
    // The keys under which the page's fields report their changes.
    static constexpr const char* kPhoneKey = "mobile";
    static constexpr const char* kSmsCodeKey = "pin";
    static constexpr const char* kPasswordKey = "pwd";

    // routeParams decide the mode (see pageMethodFor). ticker drives the SMS countdown; null
    // takes a real one-second timer.
    RegisterController(AppController* appController, ApiClient& api, PrefsHelper& prefs,
                       Notifier& notifier, Router& router, const QVariantMap& routeParams,
                       std::unique_ptr<PeriodicTicker> ticker = nullptr);
    ~RegisterController() override;

    // The countdown dies with the page.
    void onClose() override;

    PageMethod mode() const { return mode_; }
    bool passwordRetrieval() const { return mode_ == PageMethod::forgetpassword; }
    QString title() const;
    int selectedAreaCode() const { return selectedAreaCode_; }
    QVariantList areaCodeList() const;
    bool agreed() const { return agreed_; }
    QString phone() const { return phone_; }
    QString smsCode() const { return smsCode_; }
    QString smsCodeId() const { return smsCodeId_; }
    QString password() const { return password_; }
    bool phoneClearVisible() const;
    bool passwordClearVisible() const;
    int countdown() const { return countdown_; }
    QString smsButtonLabel() const;
    bool smsButtonEnabled() const;

    // A field reported a new text under its key ("mobile", "pin" or "pwd").
    Q_INVOKABLE void changeField(const QString& key, const QString& text);
    // The clear icon of the "mobile" or "pwd" row.
    Q_INVOKABLE void clearField(const QString& key);
    // A line of the area-code sheet; an index outside the list is ignored.
    Q_INVOKABLE void selectAreaCode(int index);
    // The consent box changed; an absent value (undefined, null) counts as not ticked.
    Q_INVOKABLE void setAgreement(const QVariant& ticked);

    // Only while the countdown is idle and the phone is valid: starts the countdown, then asks the
    // server to send a code and keeps the id it answers with.
    QCoro::Task<> requestSmsCode();
    // Checks the form (the first failure is shown and stops) and sends it to "/register" or
    // "/register/forgetPassword"; an answer that is a login is stored and the app goes home.
    QCoro::Task<> submit();

    // The page's taps: they start the operations above without waiting for them.
    Q_INVOKABLE void tapSmsButton();
    Q_INVOKABLE void tapSubmit();
    Q_INVOKABLE void openAgreement();
    Q_INVOKABLE void openLogin();
    Q_INVOKABLE void close();

signals:
    void selectedAreaCodeChanged();
    void agreedChanged();
    // The SMS button's state (countdown, label, enabled) changed.
    void pinCodeTimerChanged();

private:
    void tick();

    QPointer<AppController> appController_;
    ApiClient& api_;
    PrefsHelper& prefs_;
    Notifier& notifier_;
    Router& router_;

    int selectedAreaCode_ = 0;
    bool agreed_ = false;
    QString phone_;
    QString smsCode_;
    QString smsCodeId_;
    QString password_;
    int countdown_;
    std::unique_ptr<PeriodicTicker> ticker_;
    PageMethod mode_;
};

}  // namespace app
