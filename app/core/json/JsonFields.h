// Reading one text field of a JSON map that came from outside. Strict, as every reader of the
// app is: a missing or null key is absent, a value of another kind is a format fault and never
// converted.
#pragma once

#include <QString>
#include <optional>
#include <string_view>

#include "app/core/json/Json.h"

namespace app {

// What the field held.
struct TextField {
    enum class Kind { Absent, Text, WrongKind };
    Kind kind = Kind::Absent;
    QString text;  // the text when kind is Text, else empty

    bool wrongKind() const { return kind == Kind::WrongKind; }
};

// The field `key` of `object`; Absent also when `object` is not a map.
TextField readTextField(const Json& object, std::string_view key);

// The text at `key`, or nothing when the field is absent or not a text.
std::optional<QString> textField(const Json& object, std::string_view key);

}  // namespace app
