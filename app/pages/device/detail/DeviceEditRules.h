// The checks of the device detail page's "完成": which field is refused, and whether a new
// connection password was typed at all.
#pragma once

#include <QString>
#include <optional>

#include "app/core/json/Json.h"

namespace app {

// What the password field holds until the user types: the password stays as it is.
inline constexpr const char* kUnchangedConnPwd = "******";
inline constexpr int kMaxDeviceNameLength = 40;
inline constexpr int kMaxConnPwdLength = 20;

struct DeviceEditCheck {
    enum class Field { None, Name, Password };
    // The field that is refused (and emptied), None when both are acceptable.
    Field refused = Field::None;
    // The notice for the refused field.
    QString message;

    bool accepted() const { return refused == Field::None; }
};

// A name of 1 to 40 characters and a password of 1 to 20; the name is checked first.
DeviceEditCheck checkDeviceEdit(const QString& name, const QString& password);

// True when the password field still holds "******": no new password is set.
bool keepsConnPwd(const QString& password);

// What the result toast says after an update or a removal: the success text for "code" 0,
// otherwise the failure text followed by the server's "msg" (nothing after it when there was no
// answer or no message).
struct ActionOutcome {
    bool succeeded = false;
    QString text;
};
ActionOutcome actionOutcome(const std::optional<Json>& answer, const QString& successText,
                            const QString& failureText);

}  // namespace app
