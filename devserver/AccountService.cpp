/*
 * Turns request parameters into answer envelopes for captchas, sign-in, registration and changes
 * to an account. Operations that take a body read it through JsonFields, check a captcha, SMS code
 * or password, then load or write the account through m_store. Some calls depend on an earlier
 * one: login() consumes what captcha() issued, while registerAccount() and
 * resetForgottenPassword() use up a code from sendSmsCode() by way of checkSmsRequest(). Accounts
 * are handled as copies, so a change counts only once m_store.save() has succeeded.
 */
#include "devserver/AccountService.h"

#include <QDateTime>
#include <QRegularExpression>

#include "devserver/AccountJson.h"
#include "devserver/ApiEnvelope.h"
#include "devserver/CaptchaImage.h"
#include "devserver/JsonFields.h"
#include "devserver/RandomValues.h"
#include "devserver/Timestamps.h"

namespace devserver {

namespace {

// Seven days, 604,800,000 ms; signedIn() adds it to the current time to get the "expiresAt" it
// reports.
constexpr qint64 kTokenLifetimeMs = 7LL * 24 * 3600 * 1000;

// Shared by login() and appSignIn() for an unknown name and for a wrong password, so the answer
// does not tell which of the two was wrong.
QString wrongCredentials() {
    return QStringLiteral("用户名不存在或者密码错误");
}

}  // namespace

// m_store keeps a reference to the database, which must therefore outlive this service.
AccountService::AccountService(LogSink log, Database& database)
    : m_log(std::move(log)), m_random(QRandomGenerator::securelySeeded()), m_store(database) {}

bool AccountService::isPhoneNumber(const QString& text) {
    // The group makes both anchors apply to both lengths; without it, nine digits would match
    // through the first eight.
    const QRegularExpression pattern(QStringLiteral("^(\\d{8}|\\d{11})$"));
    return pattern.match(text).hasMatch();
}

Json AccountService::captcha() {
    const QString answer = randomDigits(kCaptchaLength);
    // The store keeps the answer under this id; the client gets the id and the picture, and sends
    // the id back with its login.
    const QString id = m_captchas.issue(answer);
    m_lastCaptchaId = id;
    Json data = Json::object();
    data["captchaId"] = toStd(id);
    data["picPath"] = toStd(CaptchaImage::dataUrl(CaptchaImage::renderPng(answer, m_random)));
    data["captchaLength"] = kCaptchaLength;
    return success(std::move(data), QStringLiteral("验证码获取成功"));
}

Json AccountService::login(const Json& body) {
    JsonFields fields(body);
    const QString userName = fields.textOrEmpty("username");
    const QString password = fields.textOrEmpty("password");
    const QString captchaText = fields.textOrEmpty("captcha");
    const QString captchaId = fields.textOrEmpty("captchaId");
    // One check after the last read covers all four fields, before any captcha or account is
    // touched.
    if (fields.failed()) {
        return failure(fields.error());
    }
    // The captcha is settled before the account lookup, so a wrong one ends the request without
    // any password being compared.
    if (!m_captchas.consume(captchaId, captchaText)) {
        return failure(QStringLiteral("验证码错误"));
    }
    const auto account = findByUserName(userName);
    if (!account || !account->password.matches(password)) {
        return failure(wrongCredentials());
    }
    return signedIn(*account, QStringLiteral("登录成功"));
}

Json AccountService::sendSmsCode(const Json& body) {
    JsonFields fields(body);
    const QString phone = fields.textOrEmpty("username");
    // The value is not used; reading it before the failed() check lets a problem with this field
    // end the request too.
    fields.text("areaCode");
    if (fields.failed()) {
        return failure(fields.error());
    }
    if (!isPhoneNumber(phone)) {
        return failure(QStringLiteral("手机号格式错误"));
    }
    const QString code = randomDigits(kSmsCodeLength);
    // The code is issued together with the phone, and checkSmsRequest() passes the phone again, so
    // both have to agree with what was issued here.
    const QString id = m_smsCodes.issue(code, phone);
    // insert() replaces an earlier entry for the same phone, so lastSms() reports the newest code.
    m_lastSms.insert(phone, SentSms{code, id});
    // No SMS leaves a development server: the code goes to the log instead.
    m_log(QStringLiteral("sms code for %1: %2").arg(phone, code));
    Json data = Json::object();
    data["smsCodeId"] = toStd(id);
    return envelope(ApiCode::kSent, std::move(data), QStringLiteral("发送成功"));
}

// A returned value means the request was refused. The out parameters are written before the
// checks, so callers should use them only after std::nullopt.
std::optional<Json> AccountService::checkSmsRequest(const Json& body, QString* phone,
                                                    QString* password) {
    JsonFields fields(body);
    *phone = fields.textOrEmpty("username");
    *password = fields.textOrEmpty("password");
    const QString code = fields.textOrEmpty("smsCode");
    const QString codeId = fields.textOrEmpty("smsCodeId");
    if (fields.failed()) {
        return failure(fields.error());
    }
    if (!isPhoneNumber(*phone)) {
        return failure(QStringLiteral("手机号格式错误"));
    }
    if (password->isEmpty()) {
        return failure(QStringLiteral("密码不能为空"));
    }
    // Consuming the code comes last, so a malformed number or an empty password is refused while
    // the code is still unused.
    if (!m_smsCodes.consumeIfMatches(codeId, code, *phone)) {
        return failure(QStringLiteral("验证码错误"));
    }
    return std::nullopt;
}

Json AccountService::registerAccount(const Json& body) {
    QString phone, password;
    // Checked before the code, so that a taken number does not use the code up.
    JsonFields fields(body);
    if (findByUserName(fields.textOrEmpty("username"))) {
        return failure(QStringLiteral("用户名已注册"));
    }
    // The body is read afresh in there, which is also where unreadable fields are reported; the
    // lookup above does not test for them.
    if (auto error = checkSmsRequest(body, &phone, &password)) {
        return *error;
    }
    const auto account = createAccount(phone, password);
    // The SMS code has been used up by now, so another attempt after a storage failure needs a new
    // one.
    if (!account) {
        return storageFailed();
    }
    return signedIn(*account, QStringLiteral("注册成功"));
}

Json AccountService::resetForgottenPassword(const Json& body) {
    JsonFields fields(body);
    // Looked up before the SMS check, so a number without an account does not use up a code.
    if (!findByUserName(fields.textOrEmpty("username"))) {
        return failure(QStringLiteral("用户不存在"));
    }
    QString phone, password;
    if (auto error = checkSmsRequest(body, &phone, &password)) {
        return *error;
    }
    // Loads the copy that is changed and saved below, by the phone the SMS check has just
    // confirmed.
    auto account = findByUserName(phone);
    if (!account) {
        return failure(QStringLiteral("用户不存在"));
    }
    account->password = PasswordHash::make(password);
    account->updatedAt = nowTimestamp();
    if (!m_store.save(*account)) {
        return storageFailed();
    }
    return signedIn(*account, QStringLiteral("密码已重置"));
}

// The name arrives as "account" here, not "username". The token is issued directly instead of
// through signedIn() because the answer has the flat storedLoginJson() form, without "expiresAt".
Json AccountService::appSignIn(const Json& body) {
    JsonFields fields(body);
    const QString userName = fields.textOrEmpty("account");
    const QString password = fields.textOrEmpty("password");
    fields.text("areaCode");
    if (fields.failed()) {
        return failure(fields.error());
    }
    const auto account = findByUserName(userName);
    if (!account || !account->password.matches(password)) {
        return failure(wrongCredentials());
    }
    const auto token = issueToken(account->id);
    if (!token) {
        return storageFailed();
    }
    return success(storedLoginJson(*account, *token), QStringLiteral("登录成功"));
}

std::optional<qint64> AccountService::accountForToken(const QString& token) const {
    // An empty token belongs to nobody and is turned away without a query.
    if (token.isEmpty()) {
        return std::nullopt;
    }
    return m_store.accountForToken(token);
}

std::optional<Account> AccountService::account(qint64 id) const {
    return m_store.byId(id);
}

Json AccountService::userInfo(qint64 accountId) const {
    const auto found = account(accountId);
    // The id may come from a token whose account is no longer found, so the client is told to sign
    // in again.
    if (!found) {
        return notSignedIn();
    }
    return success(Json{{"userInfo", userInfoJson(*found)}}, QStringLiteral("获取成功"));
}

Json AccountService::changePassword(qint64 accountId, const Json& body) {
    JsonFields fields(body);
    const QString userName = fields.textOrEmpty("username");
    const QString password = fields.textOrEmpty("password");
    const QString newPassword = fields.textOrEmpty("newPassword");
    if (fields.failed()) {
        return failure(fields.error());
    }
    auto own = account(accountId);
    if (!own) {
        return notSignedIn();
    }
    // The name in the body has to be that of the signed-in account; the account to change is
    // chosen by accountId, never by this name.
    if (userName != own->userName) {
        return failure(QStringLiteral("无权操作"));
    }
    if (!own->password.matches(password)) {
        return failure(QStringLiteral("修改失败，原密码与当前账户不符"));
    }
    if (newPassword.isEmpty()) {
        return failure(QStringLiteral("新密码不能为空"));
    }
    // Only the loaded copy changes here; the stored password stays as it was until save()
    // succeeds.
    own->password = PasswordHash::make(newPassword);
    own->updatedAt = nowTimestamp();
    if (!m_store.save(*own)) {
        return storageFailed();
    }
    return success(Json::object(), QStringLiteral("修改成功"));
}

Json AccountService::changeNickname(qint64 accountId, const QString& nickname) {
    auto own = account(accountId);
    if (!own) {
        return notSignedIn();
    }
    // Trimming serves the blank test alone: the nickname is stored with its outer spaces, and they
    // count towards the limit. size() counts UTF-16 units, so 40 pass and 41 are refused, and a
    // character outside the basic plane takes two.
    if (nickname.trimmed().isEmpty() || nickname.size() > 40) {
        return failure(QStringLiteral("昵称不符合规范"));
    }
    own->nickName = nickname;
    own->updatedAt = nowTimestamp();
    if (!m_store.save(*own)) {
        return storageFailed();
    }
    return envelope(ApiCode::kSent, Json::object(), QStringLiteral("修改成功"));
}

// Covers the account itself; the route that calls this removes the devices and records in the same
// transaction.
Json AccountService::deleteAccount(qint64 accountId) {
    // Its tokens go with it.
    if (!m_store.remove(accountId)) {
        return notSignedIn();
    }
    return success(Json::object(), QStringLiteral("注销成功"));
}

bool AccountService::addAccount(const QString& phone, const QString& password) {
    // createAccount() checks nothing itself, so the number, the password and the duplicate are
    // tested here, without an SMS code.
    if (!isPhoneNumber(phone) || password.isEmpty() || hasAccount(phone)) {
        return false;
    }
    return createAccount(phone, password).has_value();
}

bool AccountService::hasAccount(const QString& phone) const {
    return findByUserName(phone).has_value();
}

std::optional<AccountService::SentSms> AccountService::lastSms(const QString& phone) const {
    const auto it = m_lastSms.constFind(phone);
    if (it == m_lastSms.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

// Looks the captcha up without consuming it, so login() can still use it afterwards.
std::optional<QString> AccountService::captchaAnswer(const QString& captchaId) const {
    const auto issued = m_captchas.find(captchaId);
    if (!issued) {
        return std::nullopt;
    }
    return issued->code;
}

std::optional<Account> AccountService::findByUserName(const QString& userName) const {
    if (userName.isEmpty()) {
        return std::nullopt;
    }
    return m_store.byUserName(userName);
}

// Callers must already have checked the number, the password and that the name is free. Fields not
// set here keep the defaults of Account, and the id comes from the insert.
std::optional<Account> AccountService::createAccount(const QString& phone,
                                                     const QString& password) {
    Account account;
    account.uuid = randomUuid();
    account.createdAt = nowTimestamp();
    account.updatedAt = account.createdAt;
    account.userName = phone;
    // The last four digits make the first nickname: 12345678 becomes "用户5678".
    account.nickName = QStringLiteral("用户") + phone.right(4);
    account.password = PasswordHash::make(password);
    return m_store.insert(std::move(account));
}

std::optional<QString> AccountService::issueToken(qint64 accountId) {
    const QString token = randomToken();
    // The token is handed out only once it is stored, since accountForToken() could not resolve it
    // otherwise.
    if (!m_store.addToken(token, accountId)) {
        return std::nullopt;
    }
    return token;
}

// The common end of login(), registerAccount() and resetForgottenPassword(): each call stores a
// new token, and a failure to store it replaces the success answer.
Json AccountService::signedIn(const Account& account, const QString& msg) {
    const auto token = issueToken(account.id);
    if (!token) {
        return storageFailed();
    }
    const qint64 expiresAt = QDateTime::currentMSecsSinceEpoch() + kTokenLifetimeMs;
    return success(signInJson(account, *token, expiresAt), msg);
}

}  // namespace devserver
