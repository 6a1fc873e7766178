/*
 * Turns a parsed command into a routed one and answers the rules that hold for it. routeCommand
 * picks a lookup by version: the newer one goes by "cmd", the older one by "type", with a second
 * table for requests named in the data. Both yield the same kinds, and older text is wrapped or
 * decoded on the way, so the rule functions need not know which version the peer spoke. The
 * dispatcher routes first, then asks usesHostResources, requiredPermission and
 * silentlyRequiredPermission in that order. Nothing here keeps state between calls; the tables are
 * constant.
 */
#include "app/session/commands/CommandRoutes.h"

#include <QStringList>
#include <array>

#include "app/core/json/BoundedJson.h"
#include "app/core/json/JsonFields.h"

namespace app {

namespace {

// These names share the one kind File, so the name kept in the routed command is what tells them
// apart later. Both versions look names up here. A new file command that asks something of this
// device has to go into kFileRequests too, or it passes as an answer, with no host check and no
// permission.
const QStringList kFileCommands = {QStringLiteral("requestRemoteDir"),
                                   QStringLiteral("responseRemoteDir"),
                                   QStringLiteral("removeFile"),
                                   QStringLiteral("removeAllEmptyDirs"),
                                   QStringLiteral("fileExploreOperateSuccessfully"),
                                   QStringLiteral("requestSendFiles"),
                                   QStringLiteral("sendFileProgress"),
                                   QStringLiteral("sendFileDone")};

// The file commands that ask something of this device; the others are answers.
const QStringList kFileRequests = {QStringLiteral("requestRemoteDir"), QStringLiteral("removeFile"),
                                   QStringLiteral("removeAllEmptyDirs"),
                                   QStringLiteral("requestSendFiles")};

// A row leaves serviceStart out when the command does not start the host service. An empty
// debugLine means the dispatcher writes no line of its own for the command.
struct Version2Entry {
    const char* cmd;
    CommandKind kind;
    const char* debugLine;
    ServiceStartRule serviceStart = ServiceStartRule::None;
};

// Rows are tried from the top and the first equal name wins, so a name may stand here once. The
// debug line is a column of its own because it often differs from the name: "getScreen" is logged
// as "get _sendScreen".
constexpr std::array kVersion2Table{
    Version2Entry{"startScreen", CommandKind::StartScreen, "get requestScreen",
                  ServiceStartRule::WhenOff},
    Version2Entry{"stopScreen", CommandKind::StopScreen, "get _requestStopScreen"},
    Version2Entry{"getScreen", CommandKind::ShowPeerVideo, "get _sendScreen"},
    Version2Entry{"startCamera", CommandKind::StartCamera, "get _requestCamera",
                  ServiceStartRule::WhenOff},
    Version2Entry{"stopCamera", CommandKind::StopCamera, "get _requestStopCamera"},
    Version2Entry{"toggleCamera", CommandKind::ToggleCamera, "get _requestToggleCamera"},
    Version2Entry{"startAudio", CommandKind::StartAudio, "get _requestAudio"},
    Version2Entry{"stopAudio", CommandKind::StopAudio, "get _requestAudioStop"},
    Version2Entry{"startShell", CommandKind::StartShell, "get _requestShell"},
    Version2Entry{"shell", CommandKind::ShellInput, "get shell"},
    Version2Entry{"terminalInfo", CommandKind::TerminalOutput, "get terminal"},
    Version2Entry{"powerDown", CommandKind::PowerDown, "get requestPowerDown"},
    Version2Entry{"reboot", CommandKind::Reboot, "get requestReboot"},
    Version2Entry{"lockScreen", CommandKind::LockScreen, "get requestLockScreen"},
    Version2Entry{"checkPermission", CommandKind::CheckPermission, ""},
    Version2Entry{"remoteDeviceInfo", CommandKind::RemoteDeviceInfo, "remoteDeviceInfo"},
    Version2Entry{"setVideoSize", CommandKind::SetVideoSize, ""},
    Version2Entry{"setVideoFPS", CommandKind::SetVideoFps, ""},
    Version2Entry{"screenSize", CommandKind::ScreenSize, ""},
    Version2Entry{"newMessage", CommandKind::ChatMessage, ""},
    Version2Entry{"mouseInput", CommandKind::MouseInput, "get mouseInput"},
    Version2Entry{"keyInput", CommandKind::KeyInput, ""},
    Version2Entry{"getClipBoardData", CommandKind::ClipboardData, ""},
};

// Shared by both versions: the older one sends it as a request name, the newer one as the data of
// "startCamera".
constexpr const char* kSendCameraRequest = "_sendCamera";

// There is no debug line here because routeVersion1Request builds it from the name.
struct RequestEntry {
    const char* name;
    CommandKind kind;
    ServiceStartRule serviceStart = ServiceStartRule::None;
};

// The older "cmd" messages: the request's name is the data. Older peers' camera requests do
// not start the host service; their screen request starts it whatever its state.
constexpr std::array kVersion1Requests{
    RequestEntry{"_requestCamera", CommandKind::StartCamera},
    RequestEntry{"_requestStopCamera", CommandKind::StopCamera},
    RequestEntry{"_requestScreen", CommandKind::StartScreen, ServiceStartRule::Always},
    RequestEntry{"_requestStopScreen", CommandKind::StopScreen},
    RequestEntry{"_requestAudio", CommandKind::StartAudio},
    RequestEntry{"_requestAudioStop", CommandKind::StopAudio},
    RequestEntry{"_requestShell", CommandKind::StartShell},
    RequestEntry{"requestPowerDown", CommandKind::PowerDown},
    RequestEntry{"requestReboot", CommandKind::Reboot},
    RequestEntry{"requestLockScreen", CommandKind::LockScreen},
    RequestEntry{"_requestToggleCamera", CommandKind::ToggleCamera},
    RequestEntry{"_sendScreen", CommandKind::ShowPeerVideo},
    RequestEntry{kSendCameraRequest, CommandKind::ShowPeerVideo},
};

// Gives bare older text the object shape of the newer version, so a handler reads one form:
// "allowScreen" under "item" becomes {"item": "allowScreen"}. A message without data arrives as
// empty text and still gets its key.
Json wrapped(const char* key, const QString& text) {
    Json object = Json::object();
    object[key] = text.toStdString();
    return object;
}

// Leaves serviceStart at None, keyText absent and dataError empty; a caller that needs one of them
// sets it on the result.
RoutedCommand routed(CommandKind kind, const QString& name, std::optional<Json> data,
                     QString debugLine = {}) {
    RoutedCommand command;
    command.kind = kind;
    command.name = name;
    command.data = std::move(data);
    command.debugLine = std::move(debugLine);
    return command;
}

// An older message whose data text holds JSON: decoded, or the command goes on without data and
// keeps the reason for the log.
RoutedCommand routedDecoded(CommandKind kind, const QString& name, const QString& text,
                            QString debugLine = {}) {
    // Starts without data, so after the decoding either data or dataError is set, not both. The
    // decoded value may be any kind of JSON, not just an object; readers of the data have to
    // check.
    RoutedCommand command = routed(kind, name, std::nullopt, std::move(debugLine));
    BoundedJson decoded = parseBoundedJson(text.toUtf8());
    if (decoded.ok()) {
        command.data = std::move(decoded.value);
    } else {
        command.dataError = QString::fromStdString(decoded.faultText());
    }
    return command;
}

// Resolves an older "cmd" message, whose data text is the request's name. That name, not the word
// "cmd", becomes the name of the routed command and so appears in the log lines.
RoutedCommand routeVersion1Request(const QString& request) {
    for (const RequestEntry& entry : kVersion1Requests) {
        if (request == QLatin1String(entry.name)) {
            RoutedCommand command = routed(entry.kind, request, std::nullopt);
            command.serviceStart = entry.serviceStart;
            // The screen request "_requestScreen" gets the same line as the newer "startScreen".
            // The others are "get " and their name, such as "get _requestAudio".
            command.debugLine = entry.kind == CommandKind::StartScreen
                                    ? QStringLiteral("get requestScreen")
                                    : QStringLiteral("get ") + request;
            return command;
        }
    }
    // An unlisted request still counts as routed, so the dispatcher does not report an unknown
    // type for it. A "cmd" message without data ends here as well, with an empty name.
    return routed(CommandKind::Nothing, request, std::nullopt);
}

}  // namespace

// Looks at "cmd" and "data" only; the category in "type" plays no part in the choice.
std::optional<RoutedCommand> routeVersion2(ChannelCommand command) {
    if (!command.cmd) {
        return std::nullopt;
    }
    // A reference into command: the lines below may move command.data away, but moving the whole
    // command would empty the name while it is still being compared.
    const QString& cmd = *command.cmd;
    if (kFileCommands.contains(cmd)) {
        return routed(CommandKind::File, cmd, std::move(command.data));
    }
    // A peer that shares its own camera (its 本地摄像头) sends "startCamera" with "_sendCamera":
    // it asks this side to show that camera, not to switch this device's camera on.
    if (cmd == QLatin1String("startCamera") && command.data == Json(kSendCameraRequest)) {
        // The kind decides which rules apply. As ShowPeerVideo the command needs neither the host
        // role nor "allowCamera", both of which StartCamera needs, and the host service is not
        // started. A "startCamera" with other data or none goes on to the table.
        return routed(CommandKind::ShowPeerVideo, cmd, command.data,
                      QStringLiteral("get ") + QLatin1String(kSendCameraRequest));
    }
    for (const Version2Entry& entry : kVersion2Table) {
        if (cmd == QLatin1String(entry.cmd)) {
            RoutedCommand routedCommand = routed(entry.kind, cmd, std::move(command.data),
                                                 QString::fromUtf8(entry.debugLine));
            routedCommand.serviceStart = entry.serviceStart;
            return routedCommand;
        }
    }
    return std::nullopt;
}

// The type decides how the data text is used: as the name of a request, as JSON to decode, or as
// plain text to wrap under the key the newer version uses.
std::optional<RoutedCommand> routeVersion1(ChannelCommand command) {
    if (!command.type) {
        return std::nullopt;
    }
    // Older data is always text; a message with anything else is not one of ours.
    QString text;
    // Missing data is not refused: text stays empty and the command is still routed by its type.
    if (command.data) {
        if (!command.data->is_string()) {
            return std::nullopt;
        }
        text = QString::fromStdString(command.data->get<std::string>());
    }
    const QString& type = *command.type;
    if (type == QLatin1String("cmd")) {
        return routeVersion1Request(text);
    }
    if (type == QLatin1String("chat")) {
        return routedDecoded(CommandKind::ChatMessage, type, text);
    }
    if (type == QLatin1String("shell")) {
        return routed(CommandKind::ShellInput, type, wrapped("shell", text),
                      QStringLiteral("get shell"));
    }
    if (type == QLatin1String("terminal")) {
        return routed(CommandKind::TerminalOutput, type, wrapped("info", text),
                      QStringLiteral("get terminal"));
    }
    // The older name for mouse input. It gets the kind of the newer "mouseInput" and so meets the
    // same host and permission checks.
    if (type == QLatin1String("inputControl")) {
        return routedDecoded(CommandKind::MouseInput, type, text,
                             QStringLiteral("get inputControl"));
    }
    if (type == QLatin1String("keyInput")) {
        RoutedCommand key = routedDecoded(CommandKind::KeyInput, type, text);
        // Set whether or not the decoding worked, so the handler has the original text even when
        // data is absent.
        key.keyText = text;
        return key;
    }
    if (type == QLatin1String("screenSize")) {
        return routedDecoded(CommandKind::ScreenSize, type, text);
    }
    // The type is passed on as the name, so the host and permission checks tell older file
    // requests from answers just as they do for the newer version.
    if (kFileCommands.contains(type)) {
        return routedDecoded(CommandKind::File, type, text);
    }
    // The value stays a text: "30" becomes {"videoFPS": "30"}, not a number.
    if (type == QLatin1String("setVideoFPS")) {
        return routed(CommandKind::SetVideoFps, type, wrapped("videoFPS", text));
    }
    if (type == QLatin1String("setVideoSize")) {
        return routed(CommandKind::SetVideoSize, type, wrapped("videoSize", text));
    }
    if (type == QLatin1String("getClipBoardData")) {
        return routed(CommandKind::ClipboardData, type, wrapped("clipboardData", text));
    }
    if (type == QLatin1String("checkPermission")) {
        return routed(CommandKind::CheckPermission, type, wrapped("item", text));
    }
    return std::nullopt;
}

// An absent version does not equal "2", so a message without one is read as the older form, and so
// is one with any other version text.
std::optional<RoutedCommand> routeCommand(ChannelCommand command) {
    return command.version == kChannelCommandVersion ? routeVersion2(std::move(command))
                                                     : routeVersion1(std::move(command));
}

// A kind not listed here falls to the default and is carried out on either side of the session. A
// new kind that uses this device has to be added to the list.
bool usesHostResources(const RoutedCommand& command) {
    switch (command.kind) {
        case CommandKind::StartScreen:
        case CommandKind::StopScreen:
        case CommandKind::StartCamera:
        case CommandKind::StopCamera:
        case CommandKind::ToggleCamera:
        case CommandKind::StartAudio:
        case CommandKind::StopAudio:
        case CommandKind::StartShell:
        case CommandKind::ShellInput:
        case CommandKind::PowerDown:
        case CommandKind::Reboot:
        case CommandKind::LockScreen:
        case CommandKind::CheckPermission:
        case CommandKind::SetVideoSize:
        case CommandKind::SetVideoFps:
        case CommandKind::MouseInput:
        case CommandKind::KeyInput:
            return true;
        case CommandKind::File:
            // File covers both directions, so the name decides: "requestRemoteDir" is for the host
            // only, while "responseRemoteDir" is accepted on either side.
            return kFileRequests.contains(command.name);
        default:
            return false;
    }
}

// Stopping the screen, camera or sound needs no flag. Power and lock commands share the flag of
// mouse and key input. For File this overload returns nothing, since the kind alone cannot tell a
// request from an answer; ask the overload that takes the command.
std::optional<std::string> requiredPermission(CommandKind kind) {
    switch (kind) {
        case CommandKind::StartScreen:
        case CommandKind::SetVideoSize:
        case CommandKind::SetVideoFps:
            return "allowScreen";
        case CommandKind::StartCamera:
            return "allowCamera";
        case CommandKind::StartAudio:
            return "allowAudio";
        case CommandKind::StartShell:
            return "allowShell";
        case CommandKind::PowerDown:
        case CommandKind::Reboot:
        case CommandKind::LockScreen:
            return "allowMouseKeyboard";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> requiredPermission(const RoutedCommand& command) {
    if (command.kind == CommandKind::File) {
        if (kFileRequests.contains(command.name)) {
            return "allowFileExplorer";
        }
        return std::nullopt;
    }
    return requiredPermission(command.kind);
}

// The kinds handled here get nothing from requiredPermission, so the dispatcher does not also put
// them through the check that is not silent. Starting a shell is checked there, typing into it
// here, both under "allowShell".
std::optional<std::string> silentlyRequiredPermission(CommandKind kind) {
    if (kind == CommandKind::MouseInput || kind == CommandKind::KeyInput) {
        return "allowMouseKeyboard";
    }
    // Typed into a shell that was let in under the flag: it stops when the flag is turned off.
    if (kind == CommandKind::ShellInput) {
        return "allowShell";
    }
    return std::nullopt;
}

std::optional<QString> dataText(const RoutedCommand& command, const char* key) {
    return command.data ? textField(*command.data, key) : std::nullopt;
}

// A new kind whose data should stay out of the log has to be added here, because loggableMessage
// writes the message text of the kinds not listed.
bool carriesPrivateText(CommandKind kind) {
    return kind == CommandKind::KeyInput || kind == CommandKind::ClipboardData ||
           kind == CommandKind::ShellInput || kind == CommandKind::TerminalOutput;
}

QString loggableMessage(const QString& text, const ChannelCommand& command,
                        const std::optional<RoutedCommand>& routedCommand) {
    // A peer decides how long its messages are: the log keeps their start only.
    const auto shortened = [](const QString& line) {
        // A line of exactly 2000 characters is kept whole; one of 2500 becomes its first 2000
        // followed by "…(2500 characters)".
        return line.size() <= kMaxLoggedMessageLength
                   ? line
                   : line.left(kMaxLoggedMessageLength) +
                         QStringLiteral("…(%1 characters)").arg(line.size());
    };
    if (!routedCommand || !carriesPrivateText(routedCommand->kind)) {
        return shortened(text);
    }
    // Built from the names alone, so no data gets in: an older key message gives
    // {"type":"keyInput","cmd":""}. Both names go into one arg call, so a "%2" inside the peer's
    // type is not replaced by the command. The names come from the peer too, hence the same length
    // limit.
    return shortened(QStringLiteral("{\"type\":\"%1\",\"cmd\":\"%2\"}")
                         .arg(command.type.value_or(QString()), command.cmd.value_or(QString())));
}

}  // namespace app
