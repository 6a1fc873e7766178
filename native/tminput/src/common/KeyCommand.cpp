/*
 * Turns one key message into a KeyCommand or nothing, never a partly filled command. Each member
 * is read as an optional, so missing and ill-typed look the same, and one check then rejects the
 * whole message.
 */
#include "native/tminput/src/common/KeyCommand.h"

#include <nlohmann/json.hpp>

namespace tminput {

namespace {

// No conversion is made: 1, "true" and null all give nothing, as does an absent key.
std::optional<bool> boolMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

std::optional<std::string> stringMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

}  // namespace

std::optional<KeyCommand> parseKeyCommand(std::string_view json) {
    // With exceptions off, malformed text yields a discarded value, which is_object() rejects like
    // an array or a number.
    const nlohmann::json object = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    const std::optional<std::string> name = stringMember(object, "LogicalKey");
    const std::optional<std::string> type = stringMember(object, "Type");
    const std::optional<bool> ctrl = boolMember(object, "Ctrl");
    const std::optional<bool> shift = boolMember(object, "Shift");
    const std::optional<bool> alt = boolMember(object, "Alt");
    const std::optional<bool> meta = boolMember(object, "Meta");
    // A missing flag is not read as false, because a false flag releases a held modifier. The
    // dereferences below rely on this check.
    if (!name || name->empty() || !type || !ctrl || !shift || !alt || !meta) {
        return std::nullopt;
    }
    KeyCommand command;
    if (*type == "down") {
        command.direction = KeyDirection::Down;
    } else if (*type == "up") {
        command.direction = KeyDirection::Up;
    } else {
        return std::nullopt;
    }
    command.name = *name;
    command.modifiers = {*ctrl, *shift, *alt, *meta};
    return command;
}

}  // namespace tminput
