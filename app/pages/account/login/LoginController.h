// The login page's controller: the phone, password and captcha the user typed, the captcha being
// shown, and the sign-in itself.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "app/core/models/AccountModels.h"
#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;
class AppController;
class Notifier;
class PrefsHelper;
class Router;

class LoginController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /login route")
    Q_PROPERTY(int selectedAreaCode READ selectedAreaCode NOTIFY selectedAreaCodeChanged)
    Q_PROPERTY(QVariantList areaCodes READ areaCodeList CONSTANT)
    Q_PROPERTY(bool loginEnabled READ loginEnabled NOTIFY refreshed)
    Q_PROPERTY(QString phone READ phone NOTIFY refreshed)
    Q_PROPERTY(QString password READ password NOTIFY refreshed)
    Q_PROPERTY(QString captcha READ captcha NOTIFY refreshed)
    Q_PROPERTY(bool phoneClearVisible READ phoneClearVisible NOTIFY refreshed)
    Q_PROPERTY(bool passwordClearVisible READ passwordClearVisible NOTIFY refreshed)
    Q_PROPERTY(QString captchaImage READ captchaImage NOTIFY captchaInfoChanged)
public:
    // The keys under which the page's fields report their changes.
    static constexpr const char* kPhoneKey = "mobile";
    static constexpr const char* kPasswordKey = "pwd";
    static constexpr const char* kCaptchaKey = "captcha";

    LoginController(AppController* appController, ApiClient& api, PrefsHelper& prefs,
                    Notifier& notifier, Router& router);

    // Fetches the first captcha.
    void onStart() override;

    int selectedAreaCode() const { return selectedAreaCode_; }
    QVariantList areaCodeList() const;
    bool loginEnabled() const { return loginEnabled_; }
    QString phone() const { return phone_; }
    QString password() const { return password_; }
    QString captcha() const { return captcha_; }
    bool phoneClearVisible() const;
    bool passwordClearVisible() const;
    const CaptchaInfo& captchaInfo() const { return captchaInfo_; }
    // The captcha picture as an address the view can load, or "" while there is none.
    QString captchaImage() const;

    // A field reported a new text under its key ("mobile", "pwd" or "captcha").
    Q_INVOKABLE void changeField(const QString& key, const QString& text);
    // The clear icon of the "mobile" or "pwd" row.
    Q_INVOKABLE void clearField(const QString& key);
    // A line of the area-code sheet; an index outside the list is ignored.
    Q_INVOKABLE void selectAreaCode(int index);

    // POST "/base/captcha"; the answer's "data" becomes the captcha shown. Without an answer the
    // captcha stays as it was.
    QCoro::Task<> refreshCaptcha();
    // Checks the phone, sends the sign-in and, when the answer is a login, stores it and goes
    // home; any other answer fetches a new captcha (the old one is used up).
    QCoro::Task<> login();

    // The page's taps: they start the operations above without waiting for them.
    Q_INVOKABLE void tapCaptcha();
    Q_INVOKABLE void tapLogin();
    Q_INVOKABLE void openRegistration();
    Q_INVOKABLE void openPasswordRetrieval();
    Q_INVOKABLE void close();

signals:
    void selectedAreaCodeChanged();
    void captchaInfoChanged();

private:
    void updateLoginEnabled();

    QPointer<AppController> appController_;
    ApiClient& api_;
    PrefsHelper& prefs_;
    Notifier& notifier_;
    Router& router_;

    int selectedAreaCode_ = 0;
    bool loginEnabled_ = false;
    QString phone_;
    QString password_;
    QString captcha_;
    CaptchaInfo captchaInfo_;
};

}  // namespace app
