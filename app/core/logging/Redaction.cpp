/*
 * Masks secrets by building a new JSON value recursively, leaving the input untouched. Maps and
 * lists are rebuilt level by level, and any other value ends the recursion as a plain copy.
 */
#include "app/core/logging/Redaction.h"

#include <QByteArray>
#include <array>

namespace app {

namespace {

// "appToken" is the token as the stored login and the login refresh carry it.
constexpr std::array<const char*, 8> kSecretKeys{
    "x-token", "password", "newPassword", "smsCode", "token", "appToken", "connPwd", "cryptConnPwd",
};

constexpr const char* kMask = "***";

}  // namespace

bool isSecretKey(const std::string& key) {
    const QByteArray name = QByteArray::fromStdString(key);
    for (const char* secret : kSecretKeys) {
        if (name.compare(secret, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

Json redactSecrets(const Json& value) {
    if (value.is_array()) {
        Json copy = Json::array();
        for (const Json& element : value) {
            copy.push_back(redactSecrets(element));
        }
        return copy;
    }
    if (!value.is_object()) {
        return value;
    }
    Json copy = Json::object();
    for (const auto& [key, field] : value.items()) {
        // A hidden field is replaced whole, without descending, so even a map under "token"
        // becomes the mask. For example {"Password": "a", "smsCode": null} turns into {"Password":
        // "***", "smsCode": null}.
        const bool hide = isSecretKey(key) && !field.is_null();
        copy[key] = hide ? Json(kMask) : redactSecrets(field);
    }
    return copy;
}

std::string redactedDump(const Json& value) {
    return redactSecrets(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace app
