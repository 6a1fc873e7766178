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

constexpr qint64 kTokenLifetimeMs = 7LL * 24 * 3600 * 1000;

QString wrongCredentials() {
    return QStringLiteral("用户名不存在或者密码错误");
}

}  // namespace

AccountService::AccountService(LogSink log)
    : m_log(std::move(log)), m_random(QRandomGenerator::securelySeeded()) {}

bool AccountService::isPhoneNumber(const QString& text) {
    const QRegularExpression pattern(QStringLiteral("^(\\d{8}|\\d{11})$"));
    return pattern.match(text).hasMatch();
}

Json AccountService::captcha() {
    const QString answer = randomDigits(kCaptchaLength);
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
    if (fields.failed()) {
        return failure(fields.error());
    }
    if (!m_captchas.consume(captchaId, captchaText)) {
        return failure(QStringLiteral("验证码错误"));
    }
    Account* account = findByUserName(userName);
    if (account == nullptr || !account->password.matches(password)) {
        return failure(wrongCredentials());
    }
    return signedIn(*account, QStringLiteral("登录成功"));
}

Json AccountService::sendSmsCode(const Json& body) {
    JsonFields fields(body);
    const QString phone = fields.textOrEmpty("username");
    fields.text("areaCode");
    if (fields.failed()) {
        return failure(fields.error());
    }
    if (!isPhoneNumber(phone)) {
        return failure(QStringLiteral("手机号格式错误"));
    }
    const QString code = randomDigits(kSmsCodeLength);
    const QString id = m_smsCodes.issue(code, phone);
    m_lastSms.insert(phone, SentSms{code, id});
    // No SMS leaves a development server: the code goes to the log instead.
    m_log(QStringLiteral("sms code for %1: %2").arg(phone, code));
    Json data = Json::object();
    data["smsCodeId"] = toStd(id);
    return envelope(ApiCode::kSent, std::move(data), QStringLiteral("发送成功"));
}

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
    if (!m_smsCodes.consumeIfMatches(codeId, code, *phone)) {
        return failure(QStringLiteral("验证码错误"));
    }
    return std::nullopt;
}

Json AccountService::registerAccount(const Json& body) {
    QString phone, password;
    // Checked before the code, so that a taken number does not use the code up.
    JsonFields fields(body);
    if (findByUserName(fields.textOrEmpty("username")) != nullptr) {
        return failure(QStringLiteral("用户名已注册"));
    }
    if (auto error = checkSmsRequest(body, &phone, &password)) {
        return *error;
    }
    return signedIn(createAccount(phone, password), QStringLiteral("注册成功"));
}

Json AccountService::resetForgottenPassword(const Json& body) {
    JsonFields fields(body);
    if (findByUserName(fields.textOrEmpty("username")) == nullptr) {
        return failure(QStringLiteral("用户不存在"));
    }
    QString phone, password;
    if (auto error = checkSmsRequest(body, &phone, &password)) {
        return *error;
    }
    Account* account = findByUserName(phone);
    account->password = PasswordHash::make(password);
    account->updatedAt = nowTimestamp();
    return signedIn(*account, QStringLiteral("密码已重置"));
}

Json AccountService::appSignIn(const Json& body) {
    JsonFields fields(body);
    const QString userName = fields.textOrEmpty("account");
    const QString password = fields.textOrEmpty("password");
    fields.text("areaCode");
    if (fields.failed()) {
        return failure(fields.error());
    }
    const Account* account = findByUserName(userName);
    if (account == nullptr || !account->password.matches(password)) {
        return failure(wrongCredentials());
    }
    return success(storedLoginJson(*account, issueToken(account->id)), QStringLiteral("登录成功"));
}

std::optional<qint64> AccountService::accountForToken(const QString& token) const {
    if (token.isEmpty()) {
        return std::nullopt;
    }
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

const Account* AccountService::account(qint64 id) const {
    const auto it = m_accounts.find(id);
    return it == m_accounts.end() ? nullptr : &it->second;
}

Json AccountService::userInfo(qint64 accountId) const {
    const Account* found = account(accountId);
    if (found == nullptr) {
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
    auto it = m_accounts.find(accountId);
    if (it == m_accounts.end()) {
        return notSignedIn();
    }
    Account& own = it->second;
    if (userName != own.userName) {
        return failure(QStringLiteral("无权操作"));
    }
    if (!own.password.matches(password)) {
        return failure(QStringLiteral("修改失败，原密码与当前账户不符"));
    }
    if (newPassword.isEmpty()) {
        return failure(QStringLiteral("新密码不能为空"));
    }
    own.password = PasswordHash::make(newPassword);
    own.updatedAt = nowTimestamp();
    return success(Json::object(), QStringLiteral("修改成功"));
}

Json AccountService::changeNickname(qint64 accountId, const QString& nickname) {
    auto it = m_accounts.find(accountId);
    if (it == m_accounts.end()) {
        return notSignedIn();
    }
    if (nickname.trimmed().isEmpty() || nickname.size() > 40) {
        return failure(QStringLiteral("昵称不符合规范"));
    }
    it->second.nickName = nickname;
    it->second.updatedAt = nowTimestamp();
    return envelope(ApiCode::kSent, Json::object(), QStringLiteral("修改成功"));
}

Json AccountService::deleteAccount(qint64 accountId) {
    if (m_accounts.erase(accountId) == 0) {
        return notSignedIn();
    }
    for (auto it = m_tokens.begin(); it != m_tokens.end();) {
        it = it.value() == accountId ? m_tokens.erase(it) : std::next(it);
    }
    return success(Json::object(), QStringLiteral("注销成功"));
}

bool AccountService::addAccount(const QString& phone, const QString& password) {
    if (!isPhoneNumber(phone) || password.isEmpty() || findByUserName(phone) != nullptr) {
        return false;
    }
    createAccount(phone, password);
    return true;
}

std::optional<AccountService::SentSms> AccountService::lastSms(const QString& phone) const {
    const auto it = m_lastSms.constFind(phone);
    if (it == m_lastSms.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<QString> AccountService::captchaAnswer(const QString& captchaId) const {
    const auto issued = m_captchas.find(captchaId);
    if (!issued) {
        return std::nullopt;
    }
    return issued->code;
}

Account* AccountService::findByUserName(const QString& userName) {
    if (userName.isEmpty()) {
        return nullptr;
    }
    for (auto& [id, account] : m_accounts) {
        if (account.userName == userName) {
            return &account;
        }
    }
    return nullptr;
}

Account& AccountService::createAccount(const QString& phone, const QString& password) {
    Account account;
    account.id = m_nextId++;
    account.uuid = randomUuid();
    account.createdAt = nowTimestamp();
    account.updatedAt = account.createdAt;
    account.userName = phone;
    account.nickName = QStringLiteral("用户") + phone.right(4);
    account.password = PasswordHash::make(password);
    return m_accounts.emplace(account.id, std::move(account)).first->second;
}

QString AccountService::issueToken(qint64 accountId) {
    const QString token = randomToken();
    m_tokens.insert(token, accountId);
    return token;
}

Json AccountService::signedIn(const Account& account, const QString& msg) {
    const qint64 expiresAt = QDateTime::currentMSecsSinceEpoch() + kTokenLifetimeMs;
    return success(signInJson(account, issueToken(account.id), expiresAt), msg);
}

}  // namespace devserver
