// Accounts, sign-in tokens, login captchas and SMS codes. Each public operation takes the request's
// parameters and returns the answer envelope. Accounts and tokens live in the database; captchas
// and SMS codes are short-lived and stay in memory (a restart simply asks for new ones).
#pragma once

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <optional>

#include "devserver/Account.h"
#include "devserver/AccountStore.h"
#include "devserver/Database.h"
#include "devserver/Json.h"
#include "devserver/LogSink.h"
#include "devserver/OneTimeCodes.h"

namespace devserver {

class AccountService {
public:
    static constexpr int kCaptchaLength = 6;
    static constexpr int kSmsCodeLength = 6;

    // An SMS code as the phone would have received it.
    struct SentSms {
        QString code;
        QString smsCodeId;
    };

    AccountService(LogSink log, Database& database);

    // 8 or 11 decimal digits, the numbers the app accepts.
    static bool isPhoneNumber(const QString& text);

    // "/base/captcha": a new captcha {captchaId, picPath}.
    Json captcha();
    // "/base/login" {username, password, captcha, captchaId}.
    Json login(const Json& body);
    // "/register/getSmsCodeId" {username, areaCode}: code 200 with {smsCodeId}.
    Json sendSmsCode(const Json& body);
    // "/register" {username, password, smsCode, smsCodeId}: creates the account and signs in.
    Json registerAccount(const Json& body);
    // "/register/forgetPassword": sets a new password after the SMS check and signs in.
    Json resetForgottenPassword(const Json& body);
    // "app/login/appRegister" {account, password, areaCode}: signs in without a captcha and
    // answers with the map the app keeps as its login.
    Json appSignIn(const Json& body);

    // The account a token belongs to.
    std::optional<qint64> accountForToken(const QString& token) const;
    std::optional<Account> account(qint64 id) const;

    // "/user/getUserInfo".
    Json userInfo(qint64 accountId) const;
    // "/user/changePassword" {username, password, newPassword}.
    Json changePassword(qint64 accountId, const Json& body);
    // "account/changeUserInfo" ?newNikeName=: code 200 on success.
    Json changeNickname(qint64 accountId, const QString& nickname);
    // "/user/deleteUserByApp": removes the account and all its tokens.
    Json deleteAccount(qint64 accountId);

    // Creates an account directly (start-up accounts of a local run). False when the phone is not
    // a phone number, the password is empty or the account exists.
    bool addAccount(const QString& phone, const QString& password);
    bool hasAccount(const QString& phone) const;
    // The last SMS code sent to a phone.
    std::optional<SentSms> lastSms(const QString& phone) const;
    // The answer of an unused captcha.
    std::optional<QString> captchaAnswer(const QString& captchaId) const;
    // The captcha issued last (tests that drive the app's own login page read it).
    const QString& lastCaptchaId() const { return m_lastCaptchaId; }

private:
    std::optional<Account> findByUserName(const QString& userName) const;
    std::optional<Account> createAccount(const QString& phone, const QString& password);
    std::optional<QString> issueToken(qint64 accountId);
    Json signedIn(const Account& account, const QString& msg);
    // The SMS-checked operations share their parameter checks; returns an error envelope or
    // std::nullopt when the code is right (and used up).
    std::optional<Json> checkSmsRequest(const Json& body, QString* phone, QString* password);

    LogSink m_log;
    QRandomGenerator m_random;
    AccountStore m_store;
    OneTimeCodes m_captchas;
    QString m_lastCaptchaId;
    OneTimeCodes m_smsCodes;
    QHash<QString, SentSms> m_lastSms;  // by phone
};

}  // namespace devserver
