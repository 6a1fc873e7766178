// Key lists and checks of the device records the service exchanges with the app.
#pragma once

#include <QString>
#include <array>

#include "devserver/Json.h"

namespace devserver {

// A device as the device itself sends and receives it, in this order.
// clang-format off
inline constexpr std::array<const char*, 19> kDeviceRecordKeys = {
    "ID",          "uuid",         "CreatedAt",     "UpdatedAt",     "connId",
    "connPwd",     "connPwdOnce",  "cryptConnPwd",  "uid",           "name",
    "home",        "hostName",     "platform",      "systemVersion", "brand",
    "fingerprint", "isPhysicalDevice", "lastConnectAt", "status"};
// clang-format on

// The same device nested under "Device" in an account's device entry, in this order.
inline constexpr std::array<const char*, 19> kListedDeviceKeys = {
    "ID",          "CreatedAt",        "UpdatedAt",     "uuid",          "connId",
    "connPwd",     "connPwdOnce",      "uid",           "cryptConnPwd",  "name",
    "home",        "hostName",         "platform",      "systemVersion", "brand",
    "fingerprint", "isPhysicalDevice", "lastConnectAt", "status"};

// An account's device entry, in this order ("Device" is added after "deviceUUID" when known).
inline constexpr std::array<const char*, 12> kDeviceEntryKeys = {
    "ID",     "CreatedAt", "UpdatedAt",    "uid",  "deviceUUID", "role",
    "connId", "connPwd",   "cryptConnPwd", "name", "lastConnAt", "connTimes"};

// The JSON type a device or entry field must have: "ID", "uid", "status" and "connTimes" are
// integers, "isPhysicalDevice" a boolean, every other field text.
enum class FieldType { Text, Integer, Boolean };
FieldType deviceFieldType(const std::string& key);

// The first field of a known key whose value has the wrong type, as an error message; empty when
// every field is right. Null values and unknown keys are accepted.
QString deviceFieldTypeError(const Json& object);

// A copy of record with exactly the given keys in their order (missing ones as null).
template <size_t N>
Json pickKeys(const Json& record, const std::array<const char*, N>& keys) {
    Json out = Json::object();
    for (const char* key : keys) {
        const auto it = record.find(key);
        out[key] = it == record.end() ? Json(nullptr) : *it;
    }
    return out;
}

}  // namespace devserver
