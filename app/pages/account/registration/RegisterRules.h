// Rules of the registration page: the SMS button and the checks before a submission.
#pragma once

#include <QString>
#include <optional>

namespace app {

// The countdown value that means "no countdown running": a new SMS may be requested.
inline constexpr int kSmsCountdownIdle = 60;

// The SMS button's label: "获取短信验证码" while idle, else the seconds left, e.g. "59 s
// 后可以重试".
QString smsButtonLabel(int countdown);
// The SMS button can be tapped only while idle.
bool smsButtonEnabled(int countdown);

// What the user typed and ticked, as the submission checks it.
struct RegisterForm {
    QString phone;
    QString password;
    QString smsCode;
    bool agreed = false;
};

// The message of the first check the form fails, in this order: the phone format, a password of
// at least 6 characters (of any kind), a non-empty SMS code, the consent. Nothing when all pass.
std::optional<QString> firstSubmitProblem(const RegisterForm& form);

}  // namespace app
