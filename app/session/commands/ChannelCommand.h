// One control message of a session: {"type", "cmd", "data", "version"} as a text message on the
// control channel. Version "2" names the command in "cmd" and its category in "type"; the older
// form names the command in "type" and carries its data as text.
#pragma once

#include <QString>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

struct ChannelCommand {
    std::optional<QString> type;
    std::optional<QString> cmd;
    std::optional<Json> data;
    std::optional<QString> version;
};

// The protocol version this side sends.
inline const QString kChannelCommandVersion = QStringLiteral("2");

// The wire text of a command this side sends: the four keys in order, version "2".
QString encodeChannelCommand(const QString& type, const QString& cmd, const Json& data);

// The command a message holds; nothing (and the reason in *error when given) when it is not a
// JSON object, nests too deep, or when "type", "cmd" or "version" is present but not a text. A
// missing or null key reads as absent.
std::optional<ChannelCommand> parseChannelCommand(const QString& text, QString* error = nullptr);

}  // namespace app
