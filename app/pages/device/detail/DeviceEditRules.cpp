/*
 * Holds the decisions around a save or removal as plain functions without state: the field check
 * and the placeholder test come before the request, and actionOutcome() turns the answer into a
 * result and its toast text.
 */
#include "app/pages/device/detail/DeviceEditRules.h"

namespace app {

DeviceEditCheck checkDeviceEdit(const QString& name, const QString& password) {
    // size() counts UTF-16 units, so an emoji outside the basic plane uses 2 of the 40.
    if (name.isEmpty() || name.size() > kMaxDeviceNameLength) {
        return {DeviceEditCheck::Field::Name, QStringLiteral("名称填写不规范")};
    }
    if (password.isEmpty() || password.size() > kMaxConnPwdLength) {
        return {DeviceEditCheck::Field::Password, QStringLiteral("连接密码填写不规范")};
    }
    return {};
}

bool keepsConnPwd(const QString& password) {
    return password == QLatin1String(kUnchangedConnPwd);
}

ActionOutcome actionOutcome(const std::optional<Json>& answer, const QString& successText,
                            const QString& failureText) {
    if (!answer || !answer->is_object()) {
        return {false, failureText};
    }
    const auto code = answer->find("code");
    // Only an integer 0 is a success; "0" as text or a missing code falls through to the failure.
    if (code != answer->end() && code->is_number_integer() && code->get<std::int64_t>() == 0) {
        return {true, successText};
    }
    const auto msg = answer->find("msg");
    const QString reason = msg != answer->end() && msg->is_string()
                               ? QString::fromStdString(msg->get<std::string>())
                               : QString();
    // With "修改失败!" and a msg of "busy" the toast reads "修改失败!busy".
    return {false, failureText + reason};
}

}  // namespace app
