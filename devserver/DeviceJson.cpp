/*
 * Checks the field types of device records and device entries received as JSON.
 * deviceFieldTypeError() walks the object, skips nulls and keys found in neither key list, and
 * compares the rest with deviceFieldType().
 */
#include "devserver/DeviceJson.h"

#include <algorithm>

namespace devserver {

namespace {

bool isKnownField(const std::string& key) {
    const auto has = [&key](const auto& keys) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    return has(kDeviceRecordKeys) || has(kDeviceEntryKeys);
}

}  // namespace

// Unknown names come out as Text too, so callers must filter them first, as deviceFieldTypeError()
// does.
FieldType deviceFieldType(const std::string& key) {
    if (key == "ID" || key == "uid" || key == "status" || key == "connTimes") {
        return FieldType::Integer;
    }
    if (key == "isPhysicalDevice") {
        return FieldType::Boolean;
    }
    return FieldType::Text;
}

QString deviceFieldTypeError(const Json& object) {
    if (!object.is_object()) {
        return QStringLiteral("参数错误: 需要一个 JSON 对象");
    }
    for (const auto& [key, value] : object.items()) {
        if (value.is_null() || !isKnownField(key)) {
            continue;
        }
        bool ok = true;
        switch (deviceFieldType(key)) {
            case FieldType::Integer:
                // A number written as 1.0 is parsed as floating point and fails here; 1 passes.
                ok = value.is_number_integer();
                break;
            case FieldType::Boolean:
                ok = value.is_boolean();
                break;
            case FieldType::Text:
                ok = value.is_string();
                break;
        }
        // Stops at the first mismatch, so the message names one field even if several are wrong.
        if (!ok) {
            return QStringLiteral("参数错误: %1 类型不符").arg(toQString(key));
        }
    }
    return {};
}

}  // namespace devserver
