/*
 * Builds the JSON text of a control command and reads one back. Reading checks the form only: the
 * text must parse within the nesting bound and be an object, and the three name fields must be
 * texts where present. No key is required and no name is looked up, so "{}" parses to a command
 * with all fields absent, and it is the routing that turns it away.
 */
#include "app/session/commands/ChannelCommand.h"

#include "app/core/json/BoundedJson.h"
#include "app/core/json/JsonFields.h"

namespace app {

namespace {

// Absent when missing or null; false when present with another kind than text.
bool readText(const Json& object, const char* key, std::optional<QString>& out) {
    TextField field = readTextField(object, key);
    if (field.kind == TextField::Kind::Text) {
        out = std::move(field.text);
    }
    return !field.wrongKind();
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

std::optional<ChannelCommand> parseChannelCommand(const QString& text, QString* error) {
    const auto refuse = [error](const QString& reason) -> std::optional<ChannelCommand> {
        // On success *error is left as it was, so a caller has to test the result and not the
        // text.
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    };
    BoundedJson read = parseBoundedJson(text.toUtf8());
    if (!read.ok()) {
        return refuse(QString::fromStdString(read.faultText()));
    }
    Json& object = read.value;
    if (!object.is_object()) {
        return refuse(QStringLiteral("not a JSON object"));
    }
    ChannelCommand command;
    // The first wrong key in this order is the one reported. A version sent as the number 2 is
    // refused here; it has to be the text "2".
    for (const auto& [key, out] : {std::pair{"type", &command.type}, std::pair{"cmd", &command.cmd},
                                   std::pair{"version", &command.version}}) {
        if (!readText(object, key, *out)) {
            return refuse(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
        }
    }
    // A null is left out so that later tests for data need not tell null from absent.
    if (const auto data = object.find("data"); data != object.end() && !data->is_null()) {
        command.data = std::move(*data);
    }
    return command;
}

}  // namespace app
