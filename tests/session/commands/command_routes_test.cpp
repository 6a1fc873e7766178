// The command tables of both protocol versions and the rules per command.
#include <gtest/gtest.h>

#include "app/session/commands/CommandRoutes.h"

namespace {

using app::CommandKind;
using app::Json;
using app::ServiceStartRule;

// Builds a newer command. Null data leaves the field unset, as in a message without data, so
// Json() in a table below means "no data" and not a JSON null.
app::ChannelCommand v2(const char* cmd, Json data = Json()) {
    app::ChannelCommand command;
    // A type that names nothing, which shows that the lookup goes by cmd alone.
    command.type = QStringLiteral("any");
    command.cmd = QString::fromUtf8(cmd);
    command.version = QStringLiteral("2");
    if (!data.is_null()) {
        command.data = data;
    }
    return command;
}

// Builds an older command: no version and no cmd, the type says what it is and the data is plain
// text.
app::ChannelCommand v1(const char* type, const char* text) {
    app::ChannelCommand command;
    command.type = QString::fromUtf8(type);
    command.data = Json(text);
    return command;
}

TEST(CommandRoutes, VersionTwoIsLookedUpByCmdExactly) {
    struct Case {
        const char* cmd;
        CommandKind kind;
        const char* debugLine;
    };
    // The debug line is not derived from cmd: "startScreen" gives "get requestScreen", close to
    // the older name. An empty text means that the route has no debug line.
    const Case cases[] = {
        {"startScreen", CommandKind::StartScreen, "get requestScreen"},
        {"stopScreen", CommandKind::StopScreen, "get _requestStopScreen"},
        {"getScreen", CommandKind::ShowPeerVideo, "get _sendScreen"},
        {"startCamera", CommandKind::StartCamera, "get _requestCamera"},
        {"toggleCamera", CommandKind::ToggleCamera, "get _requestToggleCamera"},
        {"stopAudio", CommandKind::StopAudio, "get _requestAudioStop"},
        {"powerDown", CommandKind::PowerDown, "get requestPowerDown"},
        {"lockScreen", CommandKind::LockScreen, "get requestLockScreen"},
        {"remoteDeviceInfo", CommandKind::RemoteDeviceInfo, "remoteDeviceInfo"},
        {"setVideoFPS", CommandKind::SetVideoFps, ""},
        {"newMessage", CommandKind::ChatMessage, ""},
        {"mouseInput", CommandKind::MouseInput, "get mouseInput"},
        {"keyInput", CommandKind::KeyInput, ""},
        {"getClipBoardData", CommandKind::ClipboardData, ""},
        {"sendFileDone", CommandKind::File, ""},
    };
    for (const Case& c : cases) {
        const auto routed = app::routeVersion2(v2(c.cmd));
        // Stops before the dereferences below if the name is not in the table.
        ASSERT_TRUE(routed) << c.cmd;
        EXPECT_EQ(routed->kind, c.kind) << c.cmd;
        EXPECT_EQ(routed->debugLine.toStdString(), c.debugLine) << c.cmd;
        // The name stays as it was sent, even where the kind is called something else, as with
        // "getScreen" and ShowPeerVideo.
        EXPECT_EQ(routed->name.toStdString(), c.cmd);
    }
    // Upper and lower case count, and an older request name such as "_requestScreen" is not a
    // command of version 2.
    for (const char* unknown : {"StartScreen", "startscreen", "_requestScreen", "", "cmd"}) {
        EXPECT_FALSE(app::routeVersion2(v2(unknown))) << unknown;
    }
    // A command without any cmd must give an empty result and not a default route.
    EXPECT_FALSE(app::routeVersion2(app::ChannelCommand{}));
    // Screen and camera requests start the host service when it is off.
    EXPECT_EQ(app::routeVersion2(v2("startScreen"))->serviceStart, ServiceStartRule::WhenOff);
    EXPECT_EQ(app::routeVersion2(v2("startCamera"))->serviceStart, ServiceStartRule::WhenOff);
    // Audio has no such rule, in contrast to the screen and the camera.
    EXPECT_EQ(app::routeVersion2(v2("startAudio"))->serviceStart, ServiceStartRule::None);
}

// "startCamera" names two requests by its data: the peer asks for this device's camera, or the
// peer sends its own camera and asks this side to show it.
TEST(CommandRoutes, StartCameraIsReadByItsData) {
    struct Case {
        Json data;
        CommandKind kind;
        ServiceStartRule serviceStart;
        const char* debugLine;
    };
    // Only the exact text "_sendCamera" selects showing the peer's video. Missing data, another
    // spelling or the same text inside an object all read as a request for this device's camera,
    // which is the reading that needs the host role and a permission.
    const Case cases[] = {
        {Json("_requestCamera"), CommandKind::StartCamera, ServiceStartRule::WhenOff,
         "get _requestCamera"},
        {Json(), CommandKind::StartCamera, ServiceStartRule::WhenOff, "get _requestCamera"},
        {Json("_sendCamera"), CommandKind::ShowPeerVideo, ServiceStartRule::None,
         "get _sendCamera"},
        {Json("_SendCamera"), CommandKind::StartCamera, ServiceStartRule::WhenOff,
         "get _requestCamera"},
        {Json{{"data", "_sendCamera"}}, CommandKind::StartCamera, ServiceStartRule::WhenOff,
         "get _requestCamera"},
    };
    for (const Case& c : cases) {
        // The cases share one cmd, so a failure names the data to tell them apart.
        SCOPED_TRACE(c.data.dump());
        const auto routed = app::routeVersion2(v2("startCamera", c.data));
        ASSERT_TRUE(routed);
        EXPECT_EQ(routed->kind, c.kind);
        EXPECT_EQ(routed->serviceStart, c.serviceStart);
        EXPECT_EQ(routed->debugLine.toStdString(), c.debugLine);
        // Showing the peer's camera lends nothing of this device and needs no permission.
        EXPECT_EQ(app::usesHostResources(*routed), c.kind == CommandKind::StartCamera);
        // The permission follows the kind that was chosen, not the cmd, which is "startCamera" in
        // all cases.
        EXPECT_EQ(app::requiredPermission(routed->kind).has_value(),
                  c.kind == CommandKind::StartCamera);
    }
}

TEST(CommandRoutes, OlderRequestsAreNamedInTheirText) {
    struct Case {
        const char* request;
        CommandKind kind;
        ServiceStartRule serviceStart;
        const char* debugLine;
    };
    // The service rules differ from version 2: the older screen request has Always where the newer
    // one has WhenOff, and the older camera request has None where the newer one has WhenOff.
    const Case cases[] = {
        {"_requestScreen", CommandKind::StartScreen, ServiceStartRule::Always, "get requestScreen"},
        {"_requestCamera", CommandKind::StartCamera, ServiceStartRule::None, "get _requestCamera"},
        {"_requestStopScreen", CommandKind::StopScreen, ServiceStartRule::None,
         "get _requestStopScreen"},
        {"_requestAudio", CommandKind::StartAudio, ServiceStartRule::None, "get _requestAudio"},
        {"requestReboot", CommandKind::Reboot, ServiceStartRule::None, "get requestReboot"},
        {"_sendCamera", CommandKind::ShowPeerVideo, ServiceStartRule::None, "get _sendCamera"},
        {"somethingElse", CommandKind::Nothing, ServiceStartRule::None, ""},
    };
    for (const Case& c : cases) {
        // All of these travel under the type "cmd" with the request in their data. An unknown
        // request is still routed, as Nothing, while an unknown type gives no route at all.
        const auto routed = app::routeVersion1(v1("cmd", c.request));
        ASSERT_TRUE(routed) << c.request;
        EXPECT_EQ(routed->kind, c.kind) << c.request;
        EXPECT_EQ(routed->serviceStart, c.serviceStart) << c.request;
        EXPECT_EQ(routed->debugLine.toStdString(), c.debugLine) << c.request;
    }
}

TEST(CommandRoutes, OlderDataTextIsDecodedOrWrappedIntoTheNewerShape) {
    const auto mouse = app::routeVersion1(v1("inputControl", R"({"mask":8,"x":1.5,"y":2})"));
    ASSERT_TRUE(mouse);
    EXPECT_EQ(mouse->kind, CommandKind::MouseInput);
    // The text has become an object, the same that a version 2 message would carry, and 1.5 keeps
    // its fraction.
    EXPECT_EQ(mouse->data, Json::parse(R"({"mask":8,"x":1.5,"y":2})"));

    const char* keyText = R"({"LogicalKey":"A","Type":"down"})";
    const auto key = app::routeVersion1(v1("keyInput", keyText));
    ASSERT_TRUE(key);
    // Key text is not decoded: it is handed on character for character in a field of its own.
    EXPECT_EQ(key->keyText, QString::fromUtf8(keyText));

    // The key is the member under which the plain text is wrapped. With "abc", the type "shell"
    // gives {"shell":"abc"} and "terminal" gives {"info":"abc"}.
    struct Wrapped {
        const char* type;
        CommandKind kind;
        const char* key;
    };
    for (const Wrapped& w :
         {Wrapped{"setVideoFPS", CommandKind::SetVideoFps, "videoFPS"},
          Wrapped{"setVideoSize", CommandKind::SetVideoSize, "videoSize"},
          Wrapped{"getClipBoardData", CommandKind::ClipboardData, "clipboardData"},
          Wrapped{"checkPermission", CommandKind::CheckPermission, "item"},
          Wrapped{"shell", CommandKind::ShellInput, "shell"},
          Wrapped{"terminal", CommandKind::TerminalOutput, "info"}}) {
        const auto routed = app::routeVersion1(v1(w.type, "abc"));
        ASSERT_TRUE(routed) << w.type;
        EXPECT_EQ(routed->kind, w.kind);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(routed->data, (Json{{w.key, "abc"}})) << w.type;
    }

    // Text that should hold JSON and does not: the command arrives without data.
    const auto broken = app::routeVersion1(v1("screenSize", "{width"));
    ASSERT_TRUE(broken);
    // The route is still found, so whoever handles such a command must allow for missing data.
    EXPECT_FALSE(broken->data);
    // Unknown types, and older messages whose data is not text, are not ours.
    EXPECT_FALSE(app::routeVersion1(v1("newMessage", "x")));
    // "chat" is a known older type, so the object in place of text is the one reason for the
    // refusal here.
    app::ChannelCommand objectData;
    objectData.type = QStringLiteral("chat");
    objectData.data = Json::object();
    EXPECT_FALSE(app::routeVersion1(objectData));
}

TEST(CommandRoutes, OnlyTheHostLendsItsResourcesAndTheGateNamesTheirFlags) {
    // Dereferences without a check, so it may only be given names that are in the version 2 table.
    const auto route = [](const char* cmd) { return *app::routeVersion2(v2(cmd)); };
    // Needing the host and needing a flag are separate rules: "stopScreen" is in this list and yet
    // requires no permission further down.
    for (const char* cmd :
         {"startScreen", "stopScreen", "startCamera", "startAudio", "startShell", "shell",
          "powerDown", "reboot", "lockScreen", "checkPermission", "setVideoSize", "setVideoFPS",
          "mouseInput", "keyInput", "requestRemoteDir", "removeFile", "requestSendFiles"}) {
        EXPECT_TRUE(app::usesHostResources(route(cmd))) << cmd;
    }
    // What the controlling side has to accept as well: answers, reports, chat and the clipboard.
    for (const char* cmd :
         {"getScreen", "terminalInfo", "remoteDeviceInfo", "screenSize", "newMessage",
          "getClipBoardData", "responseRemoteDir", "sendFileProgress"}) {
        EXPECT_FALSE(app::usesHostResources(route(cmd))) << cmd;
    }

    EXPECT_EQ(app::requiredPermission(CommandKind::StartScreen), "allowScreen");
    // Size and frame rate change the screen capture, so they share its flag.
    EXPECT_EQ(app::requiredPermission(CommandKind::SetVideoSize), "allowScreen");
    EXPECT_EQ(app::requiredPermission(CommandKind::SetVideoFps), "allowScreen");
    EXPECT_EQ(app::requiredPermission(CommandKind::StartCamera), "allowCamera");
    EXPECT_EQ(app::requiredPermission(CommandKind::StartAudio), "allowAudio");
    EXPECT_EQ(app::requiredPermission(CommandKind::StartShell), "allowShell");
    // The power commands have no flag of their own and go by the one for mouse and keyboard.
    for (CommandKind power :
         {CommandKind::PowerDown, CommandKind::Reboot, CommandKind::LockScreen}) {
        EXPECT_EQ(app::requiredPermission(power), "allowMouseKeyboard");
    }
    // The file requests act on this device's files; the answers and reports need no flag.
    for (const char* request :
         {"requestRemoteDir", "removeFile", "removeAllEmptyDirs", "requestSendFiles"}) {
        EXPECT_EQ(app::requiredPermission(route(request)), "allowFileExplorer") << request;
    }
    for (const char* answer : {"responseRemoteDir", "fileExploreOperateSuccessfully",
                               "sendFileProgress", "sendFileDone"}) {
        EXPECT_FALSE(app::requiredPermission(route(answer))) << answer;
    }
    EXPECT_EQ(app::requiredPermission(route("startScreen")), "allowScreen");
    // Input has its own silent check; stopping needs nothing.
    EXPECT_FALSE(app::requiredPermission(CommandKind::MouseInput));
    EXPECT_FALSE(app::requiredPermission(CommandKind::StopScreen));
    // There are two lookups because there are two ways to refuse. A flag from requiredPermission
    // is refused with a chat line and a prompt, while one from this lookup drops the command
    // without a word. Input comes in a steady stream, so each refused move would otherwise send
    // its own line.
    EXPECT_EQ(app::silentlyRequiredPermission(CommandKind::MouseInput), "allowMouseKeyboard");
    EXPECT_EQ(app::silentlyRequiredPermission(CommandKind::KeyInput), "allowMouseKeyboard");
    // No kind should be listed in both ways; these three have no silent flag, whether or not they
    // have a loud one.
    for (CommandKind loud :
         {CommandKind::PowerDown, CommandKind::StartScreen, CommandKind::ClipboardData}) {
        EXPECT_FALSE(app::silentlyRequiredPermission(loud));
    }
}

TEST(CommandRoutes, PrivateTextNeverReachesTheLogLine) {
    const QString key =
        QStringLiteral(R"({"type":"keyboard","cmd":"keyInput","data":{"LogicalKey":"P"},)"
                       R"("version":"2"})");
    const auto command = app::parseChannelCommand(key);
    // The route is passed along with the raw text. For a private command the line keeps the
    // command's name but not the data.
    const QString logged = app::loggableMessage(key, *command, app::routeVersion2(*command));
    EXPECT_FALSE(logged.contains("LogicalKey"));
    EXPECT_TRUE(logged.contains("keyInput"));

    const QString clip = QStringLiteral(R"({"type":"getClipBoardData","data":"secret"})");
    const auto older = app::parseChannelCommand(clip);
    // The older form has its private text directly in data, and it is kept out in the same way.
    EXPECT_FALSE(app::loggableMessage(clip, *older, app::routeVersion1(*older)).contains("secret"));

    const QString mouse = QStringLiteral(R"({"cmd":"mouseInput","data":{"x":1},"version":"2"})");
    const auto pointer = app::parseChannelCommand(mouse);
    // Pointer positions are not private, so a short mouse message is logged exactly as it came.
    EXPECT_EQ(app::loggableMessage(mouse, *pointer, app::routeVersion2(*pointer)), mouse);
}

TEST(CommandRoutes, TheLogLineKeepsOnlyTheStartOfALongMessage) {
    // Far longer than the limit, so the cut is certain to take place.
    const QString body(100000, QLatin1Char('x'));
    const QString chat = QStringLiteral(R"({"type":"chat","data":"%1"})").arg(body);
    const auto command = app::parseChannelCommand(chat);
    ASSERT_TRUE(command);
    const QString logged = app::loggableMessage(chat, *command, app::routeVersion1(*command));
    EXPECT_TRUE(logged.startsWith(chat.left(app::kMaxLoggedMessageLength)));
    // The note gives the length of the whole message and not of the part kept. The JSON around the
    // body adds 25 characters, so here it ends in "(100025 characters)".
    EXPECT_TRUE(logged.endsWith(QStringLiteral("…(%1 characters)").arg(chat.size())));

    // A private command's names come from the peer too.
    app::ChannelCommand key;
    // The long text now sits in the type, which is one of the names a private command's line may
    // show.
    key.type = body;
    key.cmd = QStringLiteral("keyInput");
    key.version = QStringLiteral("2");
    const QString keyLine =
        app::loggableMessage(QStringLiteral("{}"), key, app::routeVersion2(key));
    // The raw text is just "{}", so any great length could only come from the type. The limit must
    // therefore hold for the names as well, with a small allowance on top.
    EXPECT_LT(keyLine.size(), app::kMaxLoggedMessageLength + 40);
}

}  // namespace
