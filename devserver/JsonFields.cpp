/*
 * Reads typed fields and remembers the first type error instead of stopping at it. Each reader
 * gets its value through find, which treats a missing key, null and a non-object alike. A wrong
 * type also returns std::nullopt, so only failed() tells it from an absent field.
 */
#include "devserver/JsonFields.h"

namespace devserver {

// Only a reference is kept, so the object must outlive this reader.
JsonFields::JsonFields(const Json& object) : m_object(object) {}

const Json* JsonFields::find(const char* key) const {
    if (!m_object.is_object()) {
        return nullptr;
    }
    const auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

void JsonFields::fail(const char* key, const char* expected) {
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("参数错误: %1 应为%2")
                      .arg(QString::fromUtf8(key), QString::fromUtf8(expected));
    }
}

std::optional<QString> JsonFields::text(const char* key) {
    const Json* value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(key, "文本");
        return std::nullopt;
    }
    return toQString(value->get<std::string>());
}

std::optional<qint64> JsonFields::integer(const char* key) {
    const Json* value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Refuses "5" and also 5.0, which is held as floating point. Without the check, get would cut
    // 5.7 to 5.
    if (!value->is_number_integer()) {
        fail(key, "整数");
        return std::nullopt;
    }
    return value->get<qint64>();
}

std::optional<bool> JsonFields::boolean(const char* key) {
    const Json* value = find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        fail(key, "布尔值");
        return std::nullopt;
    }
    return value->get<bool>();
}

}  // namespace devserver
