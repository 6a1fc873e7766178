// Strict reads of the fields of a map that came from the peer: a field that is missing, null or
// of another JSON kind is a fault with a text that says which field and why; nothing is converted.
#pragma once

#include <QString>
#include <optional>
#include <string_view>

#include "app/core/json/Json.h"

namespace app {

// A value read from JSON, or the reason there is none.
template <typename T>
struct JsonRead {
    std::optional<T> value;
    QString error;  // empty when value is set

    static JsonRead failed(QString why) { return {std::nullopt, std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
};

// A whole number that fits in 64 signed bits.
JsonRead<qint64> readInteger(const Json& object, std::string_view key);
// Any JSON number.
JsonRead<double> readNumber(const Json& object, std::string_view key);
JsonRead<QString> readText(const Json& object, std::string_view key);
JsonRead<bool> readBool(const Json& object, std::string_view key);

// A value as one log line; text that is not UTF-8 is replaced rather than thrown on.
std::string jsonForLog(const Json& value);

}  // namespace app
