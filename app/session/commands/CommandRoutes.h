// The command tables of the control channel: which command a message names, in both protocol
// versions, and the rules that hold per command (who may carry it out, which device permission it
// needs, whether its content may be logged). Pure functions; the command dispatcher applies them.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "app/session/commands/ChannelCommand.h"

namespace app {

enum class CommandKind {
    StartScreen,    // share this device's screen
    StopScreen,     // stop sharing it
    ShowPeerVideo,  // the peer sends its own screen or camera: show it
    StartCamera,
    StopCamera,
    ToggleCamera,  // front/back camera
    StartAudio,    // the microphone
    StopAudio,
    StartShell,
    ShellInput,      // {"shell": text}
    TerminalOutput,  // {"info": text}
    PowerDown,
    Reboot,
    LockScreen,
    CheckPermission,   // {"item": flag}
    RemoteDeviceInfo,  // the peer's device record
    SetVideoSize,      // {"videoSize": "<w>x<h>"}
    SetVideoFps,       // {"videoFPS": "<n>"}
    ScreenSize,        // {"width", "height"}
    ChatMessage,       // a chat message object
    MouseInput,        // {"mask", "x", "y"}
    KeyInput,          // a key object
    ClipboardData,     // {"clipboardData": text}
    File,              // one of the file commands, named in RoutedCommand::name
    Nothing,           // a known older request that does nothing
};

// When a screen or camera request switches the host service on first.
enum class ServiceStartRule { None, WhenOff, Always };

struct RoutedCommand {
    CommandKind kind = CommandKind::Nothing;
    // The command's name as sent (the file commands are told apart by it).
    QString name;
    // The data in the shape the newer version sends it (an older message's text is decoded or
    // wrapped); absent when there is none or it could not be decoded.
    std::optional<Json> data;
    ServiceStartRule serviceStart = ServiceStartRule::None;
    // An older key message: the key object's text, handed on as it came.
    std::optional<QString> keyText;
    // The receiver's debug line, written before the command is carried out ("" for none).
    QString debugLine;
    // Why an older message's data text could not be decoded ("" when it was or had none to be).
    QString dataError;
};

// The command is taken by value: a caller that no longer needs it moves it in, and its data is
// moved on rather than copied.

// Version "2", looked up by "cmd"; nothing for a name not in the table (names are exact, case
// included).
std::optional<RoutedCommand> routeVersion2(ChannelCommand command);
// The older version, looked up by "type"; nothing for a type not in the table or a message
// whose data is not text. Data text that should hold JSON is read with the nesting bound.
std::optional<RoutedCommand> routeVersion1(ChannelCommand command);

// Either table, by the message's version.
std::optional<RoutedCommand> routeCommand(ChannelCommand command);

// Commands that use this device's resources (screen, camera, sound, shell, input, power, video
// settings, file requests): only the host of the session carries them out.
bool usesHostResources(const RoutedCommand& command);

// The device permission a command needs before it is carried out ("allowScreen", ...); nothing
// for commands without one. Mouse and key input have their own silent check.
std::optional<std::string> requiredPermission(CommandKind kind);
// The same for one command: the file requests (browsing, deleting, fetching this device's files)
// need "allowFileExplorer"; the file answers need none.
std::optional<std::string> requiredPermission(const RoutedCommand& command);

// The device permission that mouse, key and shell input need: without it they are dropped
// silently (no chat line, no prompt: they come many times a second). Nothing for other commands.
std::optional<std::string> silentlyRequiredPermission(CommandKind kind);

// The text under key in the command's data; nothing when the data is not an object or the value
// is not a text.
std::optional<QString> dataText(const RoutedCommand& command, const char* key);

// Key objects, clipboard text and shell text never go to the logs.
bool carriesPrivateText(CommandKind kind);

// The longest message text a log line shows.
inline constexpr qsizetype kMaxLoggedMessageLength = 2000;

// The text a log may show of a received message: the message itself, or only its type and
// command when it carries private text; either cut to kMaxLoggedMessageLength characters and
// its length.
QString loggableMessage(const QString& text, const ChannelCommand& command,
                        const std::optional<RoutedCommand>& routed);

}  // namespace app
