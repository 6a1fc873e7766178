#include "app/session/commands/ChannelCommand.h"

namespace app {

namespace {

// Absent when missing or null; false when present with another kind than text.
bool readText(const Json& object, const char* key, std::optional<QString>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return true;
    }
    if (!it->is_string()) {
        return false;
    }
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

}  // namespace

QString encodeChannelCommand(const QString& type, const QString& cmd, const Json& data) {
    Json command = Json::object();
    command["type"] = type.toStdString();
    command["cmd"] = cmd.toStdString();
    command["data"] = data;
    command["version"] = kChannelCommandVersion.toStdString();
    return QString::fromStdString(command.dump());
}

std::optional<ChannelCommand> parseChannelCommand(const QString& text) {
    const Json object = Json::parse(text.toStdString(), nullptr, false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    ChannelCommand command;
    if (!readText(object, "type", command.type) || !readText(object, "cmd", command.cmd) ||
        !readText(object, "version", command.version)) {
        return std::nullopt;
    }
    if (const auto data = object.find("data"); data != object.end() && !data->is_null()) {
        command.data = *data;
    }
    return command;
}

}  // namespace app
