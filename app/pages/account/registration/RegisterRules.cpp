/*
 * Decides the SMS button's label and state from the countdown alone, and finds the first reason to
 * refuse a submission.
 */
#include "app/pages/account/registration/RegisterRules.h"

#include "app/pages/account/login/PhoneRules.h"

namespace app {

namespace {

// Compared with a count of code points: five emoji of one code point each count as 5 and are
// refused, although QString::size() gives 10.
constexpr int kMinPasswordLength = 6;

}  // namespace

QString smsButtonLabel(int countdown) {
    if (countdown == kSmsCountdownIdle) {
        return QStringLiteral("获取短信验证码");
    }
    // The last value shown is 0, for the one tick before the countdown returns to idle.
    return QString::number(countdown) + QStringLiteral(" s 后可以重试");
}

bool smsButtonEnabled(int countdown) {
    return countdown == kSmsCountdownIdle;
}

std::optional<QString> firstSubmitProblem(const RegisterForm& form) {
    if (!isValidPhone(form.phone)) {
        return QStringLiteral("手机号填写不正确");
    }
    // Characters as the user sees them: a character outside the basic plane counts once.
    if (form.password.toUcs4().size() < kMinPasswordLength) {
        return QStringLiteral("密码填写不正确(至少6位)");
    }
    if (form.smsCode.isEmpty()) {
        return QStringLiteral("短信验证码填写不正确");
    }
    if (!form.agreed) {
        return QStringLiteral("请勾选同意用户协议隐私政策");
    }
    return std::nullopt;
}

}  // namespace app
