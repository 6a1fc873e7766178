// The dispatcher between the control channels and the parts that carry commands out: the role
// rule, the permission gate, the input gate and the handler table.
#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QSignalSpy>
#include <chrono>

#include "app/core/device/permissions/DevicePermissions.h"
#include "app/core/logging/AppLog.h"
#include "app/session/commands/CommandDispatcher.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::CommandKind;
using app::Json;
using app::PermissionGate;
using app::RoutedCommand;

// The tests compare this text with the gate's chat line character for character.
const QString kPermissionMissing =
    QStringLiteral("远程设备没有打开相应权限，请先让远程设备打开权限");

// The kinds that get a recorder in the fixture. CheckPermission is left out, so its test watches
// the chat lines and prompts instead of carriedOut.
constexpr CommandKind kHandledKinds[] = {
    CommandKind::StartScreen,   CommandKind::StopScreen,     CommandKind::ShowPeerVideo,
    CommandKind::StartCamera,   CommandKind::StopCamera,     CommandKind::ToggleCamera,
    CommandKind::StartAudio,    CommandKind::StopAudio,      CommandKind::StartShell,
    CommandKind::ShellInput,    CommandKind::TerminalOutput, CommandKind::PowerDown,
    CommandKind::Reboot,        CommandKind::LockScreen,     CommandKind::RemoteDeviceInfo,
    CommandKind::SetVideoSize,  CommandKind::SetVideoFps,    CommandKind::ScreenSize,
    CommandKind::ChatMessage,   CommandKind::MouseInput,     CommandKind::KeyInput,
    CommandKind::ClipboardData, CommandKind::File,
};

class CommandDispatcherTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the dispatcher already exists when the
    // handlers are registered.
    CommandDispatcherTest() {
        for (CommandKind kind : kHandledKinds) {
            dispatcher.handle(kind, recorder());
        }
    }

    // atOnce turns a plain callback into a Handler, for work that does not wait. A handler that
    // waits is written as a coroutine instead, as in the last test.
    app::CommandDispatcher::Handler recorder() {
        return app::CommandDispatcher::atOnce(
            [this](const RoutedCommand& command) { carriedOut.push_back(command); });
    }

    // Changes the record that the gate reads through its link, so the new value counts from the
    // next message on. The record starts as an empty object: a flag that a test has not set is
    // absent, not false.
    void allow(const char* flag, bool on) { (*permission)[flag] = on; }
    // The keys come from the permission table itself, so a row added there is switched on here
    // too.
    void allowEverything() {
        for (const app::PermissionRow& row : app::devicePermissionRows()) {
            (*permission)[row.key] = true;
        }
    }

    // Sends the message in as text, so that parsing and routing are part of what the tests
    // exercise.
    void toDispatcher(const Json& message) {
        dispatcher.handleControlMessage(QString::fromStdString(message.dump()));
    }
    // Builds the newer form, with the command named in cmd. The older messages in these tests
    // carry no version and put their data in as text.
    static Json command(const char* type, const char* cmd, const Json& data) {
        return Json{{"type", type}, {"cmd", cmd}, {"data", data}, {"version", "2"}};
    }
    // The names in the order the commands were carried out, which lets a test check order and
    // completeness in one comparison.
    std::vector<std::string> carriedNames() const {
        std::vector<std::string> names;
        for (const RoutedCommand& command : carriedOut) {
            names.push_back(command.name.toStdString());
        }
        return names;
    }

    // The order of the members matters. The gate reference needs the dispatcher and the spy needs
    // the gate. On destruction the spy and the dispatcher go first, while the records their
    // callbacks write to still exist.
    bool host = true;
    std::optional<Json> permission = Json::object();
    std::vector<std::string> chatLines;
    std::vector<Json> sent;
    std::vector<RoutedCommand> carriedOut;
    // The links read and write the fixture's members, so a test steers the gate by changing host
    // or permission. The spelled-out return type of devicePermission makes the lambda return the
    // fixture's record itself and not a copy.
    app::CommandDispatcher dispatcher{
        [this] { return host; },
        app::PermissionGateLinks{
            .devicePermission = [this]() -> const std::optional<Json>& { return permission; },
            .sendChatLine =
                [this](const QString& text) { chatLines.push_back(text.toStdString()); },
            .sendCommand =
                [this](const QString& type, const QString& cmd, const Json& data) {
                    sent.push_back(Json{
                        {"type", type.toStdString()}, {"cmd", cmd.toStdString()}, {"data", data}});
                },
        }};
    PermissionGate& gate = dispatcher.permissions();
    QSignalSpy prompts{&gate, &PermissionGate::permissionPromptRequested};
};

TEST_F(CommandDispatcherTest, OnlyTheHostCarriesOutWhatUsesItsResources) {
    allowEverything();
    // The first four use the host's resources; the last four are messages that either side may act
    // on.
    const std::vector<Json> messages = {
        command("screen", "startScreen", "_requestScreen"),
        command("mouse", "mouseInput", Json{{"mask", 8}, {"x", 1}, {"y", 2}}),
        command("system", "powerDown", ""),
        command("file", "requestRemoteDir", Json::object()),
        command("chat", "newMessage", Json::object()),
        command("base", "screenSize", Json{{"width", 1}, {"height", 2}}),
        command("file", "responseRemoteDir", Json::object()),
        command("screen", "getScreen", "_sendScreen"),
    };
    for (const Json& message : messages) {
        toDispatcher(message);
    }
    EXPECT_EQ(carriedNames(), (std::vector<std::string>{
                                  "startScreen", "mouseInput", "powerDown", "requestRemoteDir",
                                  "newMessage", "screenSize", "responseRemoteDir", "getScreen"}));

    // The controlling side lends nothing, whatever its own flags say.
    host = false;
    // Without this the host's eight commands would still be in the record when the second round is
    // compared.
    carriedOut.clear();
    for (const Json& message : messages) {
        toDispatcher(message);
    }
    EXPECT_EQ(carriedNames(), (std::vector<std::string>{"newMessage", "screenSize",
                                                        "responseRemoteDir", "getScreen"}));
    // A refusal because of the role is silent: the peer gets no chat line and the local user no
    // prompt.
    EXPECT_TRUE(chatLines.empty());
    EXPECT_EQ(prompts.size(), 0);
}

TEST_F(CommandDispatcherTest, GateOffSendsTheChatLinePromptsOnceAndCarriesOutNothing) {
    allowEverything();
    allow("allowScreen", false);
    QSignalSpy panels(&gate, &PermissionGate::permissionPanelRequested);
    toDispatcher(command("screen", "startScreen", "_requestScreen"));
    // The frame rate belongs to the screen and needs allowScreen as well, so this is a second
    // refusal for the same flag.
    toDispatcher(command("base", "setVideoFPS", Json{{"videoFPS", "15"}}));
    EXPECT_EQ(chatLines, (std::vector<std::string>{kPermissionMissing.toStdString(),
                                                   kPermissionMissing.toStdString()}));
    // Two refusals give two chat lines but one prompt, because the first prompt is still open when
    // the second request arrives.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.front().front().toString(), "allowScreen");
    EXPECT_TRUE(gate.promptOpen());
    EXPECT_TRUE(carriedOut.empty());

    // Turning the flag on does not replay the refused request; the next request goes through.
    gate.answerPermissionPrompt(true);
    // Saying yes asks for the permission panel and closes the prompt. It does not set the flag,
    // which is why the test sets it afterwards.
    EXPECT_EQ(panels.size(), 1);
    EXPECT_FALSE(gate.promptOpen());
    allow("allowScreen", true);
    EXPECT_TRUE(carriedOut.empty());
    toDispatcher(command("screen", "startScreen", "_requestScreen"));
    EXPECT_EQ(carriedNames(), std::vector<std::string>{"startScreen"});

    // Once answered, the next refusal asks again; "no" opens no panel.
    allow("allowCamera", false);
    toDispatcher(command("camera", "startCamera", "_requestCamera"));
    // The earlier prompt was answered, so this refusal may open a new one, now for the camera.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts.back().front().toString(), "allowCamera");
    gate.answerPermissionPrompt(false);
    // Still the one request from the earlier yes.
    EXPECT_EQ(panels.size(), 1);
}

TEST_F(CommandDispatcherTest, InputWithoutItsFlagIsDroppedSilently) {
    const Json mouse = command("mouse", "mouseInput", Json{{"mask", 8}, {"x", 1}, {"y", 2}});
    const Json key = command("keyboard", "keyInput", Json{{"LogicalKey", "A"}, {"Type", "down"}});
    const std::string keyText = R"({"LogicalKey":"B","Type":"up"})";
    // The older form: no version, and the key data is JSON held in a string.
    const Json olderKey{{"type", "keyInput"}, {"data", keyText}};
    for (const Json& message : {mouse, key, olderKey}) {
        toDispatcher(message);
    }
    EXPECT_TRUE(carriedOut.empty());
    EXPECT_TRUE(chatLines.empty());
    EXPECT_EQ(prompts.size(), 0);

    // The same three messages are sent again with nothing but the flag changed, so the flag alone
    // decides.
    allow("allowMouseKeyboard", true);
    for (const Json& message : {mouse, key, olderKey}) {
        toDispatcher(message);
    }
    // Guards the indexing below. The order is that of sending: mouse, key, older key.
    ASSERT_EQ(carriedOut.size(), 3u);
    EXPECT_EQ(carriedOut[0].data, mouse["data"]);
    EXPECT_EQ(carriedOut[1].data, key["data"]);
    // An older key message is handed on as it came.
    EXPECT_EQ(carriedOut[2].keyText, QString::fromStdString(keyText));
}

TEST_F(CommandDispatcherTest, CheckPermissionAcceptsOnlyKnownFlags) {
    allow("allowScreen", true);
    // A name that is not in the permission table must not reach the user as a prompt, nor the peer
    // as a chat line.
    toDispatcher(command("system", "checkPermission", Json{{"item", "rootAccess"}}));
    EXPECT_EQ(prompts.size(), 0);
    EXPECT_TRUE(chatLines.empty());
    toDispatcher(command("system", "checkPermission", Json{{"item", "allowScreen"}}));  // on
    EXPECT_TRUE(chatLines.empty());
    // This flag was not set in this test, and an absent flag counts as off.
    toDispatcher(command("system", "checkPermission", Json{{"item", "allowMouseKeyboard"}}));
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(chatLines.size(), 1u);

    // The controlling side is asked nothing.
    host = false;
    // The prompt from before is still open, so a wrongly handled request would show in the chat
    // lines and not in the prompts. That is why their number is checked.
    toDispatcher(command("system", "checkPermission", Json{{"item", "allowCamera"}}));
    EXPECT_EQ(chatLines.size(), 1u);
}

TEST_F(CommandDispatcherTest, ACommandNoPartHandlesIsLoggedAndDroppedUntilOneDoes) {
    allowEverything();
    // A dispatcher without the fixture's recorders. It is the host and all flags are on, so
    // neither the role nor the gate can be the reason for a drop.
    app::CommandDispatcher bare(
        [] { return true; },
        app::PermissionGateLinks{
            .devicePermission = [this]() -> const std::optional<Json>& { return permission; },
            .sendChatLine = [](const QString&) {},
            .sendCommand = [](const QString&, const QString&, const Json&) {},
        });
    const QString shell =
        QString::fromStdString(command("shell", "startShell", "_requestShell").dump());
    spdlog::logger& log = app::AppLog::logger();
    // The logger is shared with the other tests, so its level is kept here and put back
    // afterwards.
    const auto level = log.level();
    // The line about the missing handler is written at debug level and could otherwise be filtered
    // out.
    log.set_level(spdlog::level::debug);
    {
        tmtest::LogCapture captured(log);
        bare.handleControlMessage(shell);
        EXPECT_EQ(captured.count(spdlog::level::debug, "startShell: no handler"), 1u);
    }
    log.set_level(level);

    // A part plugs in by registering its handler.
    std::vector<std::string> shellCommands;
    bare.handle(CommandKind::StartShell,
                app::CommandDispatcher::atOnce([&](const RoutedCommand& command) {
                    shellCommands.push_back(command.name.toStdString());
                }));
    // The same text as before is now carried out once; the earlier, dropped message is not made up
    // for.
    bare.handleControlMessage(shell);
    EXPECT_EQ(shellCommands, std::vector<std::string>{"startShell"});
}

TEST_F(CommandDispatcherTest, ThePeersChannelCarriesOnlyItsDeviceRecordInEitherForm) {
    const Json record{{"connId", "123456789"}, {"platform", "linux"}};
    dispatcher.handlePeerChannelMessage(
        QString::fromStdString(command("system", "remoteDeviceInfo", record).dump()));
    // In the older form the record is text inside the message, so it is encoded twice: dump() once
    // for the record and once for the whole.
    dispatcher.handlePeerChannelMessage(
        QString::fromStdString(Json{{"type", "remoteDeviceInfo"}, {"data", record.dump()}}.dump()));
    ASSERT_EQ(carriedOut.size(), 2u);
    // Both forms must end as the same kind with the same decoded object, so a handler need not
    // know which one was sent.
    for (const RoutedCommand& info : carriedOut) {
        EXPECT_EQ(info.kind, CommandKind::RemoteDeviceInfo);
        EXPECT_EQ(info.data, record);
    }

    // With all flags on and the host role, the screen request below can only be dropped because of
    // the channel it came on.
    allowEverything();
    tmtest::LogCapture log(app::AppLog::logger());
    dispatcher.handlePeerChannelMessage(
        QString::fromStdString(command("screen", "startScreen", "_requestScreen").dump()));
    // The outer message is valid JSON, but the text in data is not.
    dispatcher.handlePeerChannelMessage(
        QString::fromStdString(Json{{"type", "remoteDeviceInfo"}, {"data", "{not json"}}.dump()));
    // Still the two records from above: neither later message was carried out.
    EXPECT_EQ(carriedOut.size(), 2u);
    EXPECT_EQ(log.count(spdlog::level::warn, "remoteDeviceInfo dropped"), 1u);
}

// A handler that waits uses its own captures after the wait: replacing it meanwhile must not
// pull them from under it.
TEST_F(CommandDispatcherTest, AWaitingHandlerKeepsItsCapturesWhenItIsReplaced) {
    std::vector<std::string> done;
    // The task outlives the call that started it, so it takes the command by value. The tag of 64
    // characters is too long for the inline buffer of common std::string implementations, so the
    // text lives on the heap and a destroyed capture would not go unnoticed.
    dispatcher.handle(CommandKind::ScreenSize,
                      [&done, tag = std::string(64, 'w')](RoutedCommand) -> QCoro::Task<> {
                          co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                          done.push_back(tag);
                      });
    toDispatcher(command("base", "screenSize", Json{{"width", 1}, {"height", 2}}));
    // Replaces the handler while its first task is still asleep. The sleep ends through the event
    // loop, which first runs in waitUntil below.
    dispatcher.handle(CommandKind::ScreenSize, recorder());
    ASSERT_TRUE(tmtest::waitUntil([&] { return !done.empty(); }));
    // The tag is read after the wait, so its full text shows that the captures were still alive
    // then.
    EXPECT_EQ(done.front(), std::string(64, 'w'));
}

}  // namespace
