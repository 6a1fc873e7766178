/*
 * Sorts a looked-up key into absent, text or wrong kind; the optional form folds both failures
 * into nothing.
 */
#include "app/core/json/JsonFields.h"

namespace app {

TextField readTextField(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return {};
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return {};
    }
    // For {"a": 5} this gives WrongKind, while {"a": null} has already left as Absent.
    if (!it->is_string()) {
        return {TextField::Kind::WrongKind, {}};
    }
    return {TextField::Kind::Text, QString::fromStdString(it->get<std::string>())};
}

std::optional<QString> textField(const Json& object, std::string_view key) {
    TextField field = readTextField(object, key);
    if (field.kind != TextField::Kind::Text) {
        return std::nullopt;
    }
    return std::move(field.text);
}

}  // namespace app
