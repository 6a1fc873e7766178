// Commands between the two sides of a session: the host carries out what the controller asks,
// behind its permission gate and the role rule.
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <sstream>

#include "app/core/logging/AppLog.h"
#include "app/session/auth/ConnPwdHash.h"
#include "plugins/media/media_channel.h"
#include "tests/session/commands/control_session_fixture.h"

namespace {

using app::Json;
using app::SessionController;
using tmtest::waitUntil;
using namespace tmtest::two_devices;

// Two controllers, a host and a caller, on fake media. The tests carry messages over by hand with
// toHost and toCaller and read what each side sent from its channel. The Windows and test source
// fixtures below build on this class.
class ControlCommandsTest : public tmtest::ControlSessionFixture {};

using tmtest::kPermissionMissing;

TEST_F(ControlCommandsTest, CommandsGoOutInTheirWireFormOnTheControlChannel) {
    // Goes through the gate's own call, so the command is built by the application and not by the
    // test.
    caller->permissionGate()->requestPermissionCheck("allowMouseKeyboard");
    const std::vector<Json> sent = sentBy(*caller);
    ASSERT_EQ(sent.size(), 1u);
    // Compared as text, so the order of the keys is fixed too: type, cmd, data, version.
    EXPECT_EQ(sent.front().dump(), R"({"type":"system","cmd":"checkPermission",)"
                                   R"("data":{"item":"allowMouseKeyboard"},"version":"2"})");
}

TEST_F(ControlCommandsTest, ACommandWithoutAChannelIsLost) {
    // This controller has not been connected to a peer, so there is no channel to send on.
    auto lone = makeController(*callerApp);
    lone->sendChannelCommand("base", "screenSize", Json::object());  // must not crash
    EXPECT_FALSE(lone->controlChannel());
}

TEST_F(ControlCommandsTest, OpenChannelGreetsAndSendsTheDeviceRecordWithoutCallerCredentials) {
    // The greeting and the device record are sent in answer to the channel's "open" state, so the
    // event is raised for both sides.
    for (SessionController* side : {host.get(), caller.get()}) {
        const QString pc = side->peerConnection()->id();
        media.emitEvent(pc, app::media::event::dataChannelState,
                        {{QStringLiteral("dataChannelId"), channelOf(media.peer(pc))},
                         {QStringLiteral("state"), QStringLiteral("open")}});
    }
    // Lets the work started by the two events finish before the sent messages are read.
    settle();
    EXPECT_EQ(chatLinesFrom(*host), std::vector<std::string>{"连接成功"});
    EXPECT_EQ(chatLinesFrom(*caller), std::vector<std::string>{"连接成功"});

    const std::vector<Json> hostInfo = sentCmd(*host, "remoteDeviceInfo");
    ASSERT_EQ(hostInfo.size(), 1u);
    const Json& record = hostInfo.front()["data"];
    EXPECT_EQ(record["connId"], kHostId);
    EXPECT_EQ(record["platform"], "linux");
    // The password itself is not in the record. Its hash is, and it must fit the password the host
    // was set up with.
    EXPECT_TRUE(app::verifyConnPwd(QString::fromLatin1(kHostPwd),
                                   QString::fromStdString(record["cryptConnPwd"])));
    EXPECT_TRUE(record["connPwd"].is_null());

    // The controlling side never hands the host a reusable credential.
    const std::vector<Json> callerInfo = sentCmd(*caller, "remoteDeviceInfo");
    ASSERT_EQ(callerInfo.size(), 1u);
    EXPECT_EQ(callerInfo.front()["data"]["connId"], kCallerId);
    EXPECT_TRUE(callerInfo.front()["data"]["cryptConnPwd"].is_null());
    EXPECT_TRUE(callerInfo.front()["data"]["connPwd"].is_null());

    // Each side takes the other's record, on whichever channel it comes.
    toCaller(hostInfo.front());
    EXPECT_EQ(caller->peerDeviceInfo().platform, "linux");
    EXPECT_EQ(caller->peerDeviceInfo().connId, kHostId);
}

TEST_F(ControlCommandsTest, OnlyTheControllingSideBindsThePeersDeviceToItsAccount) {
    // Both sides are logged in, so a missing login cannot be the reason why the host does not
    // bind.
    hostApp->loadLoginUser();
    callerApp->loadLoginUser();
    ASSERT_TRUE(hostApp->loggedIn() && callerApp->loggedIn());
    QSignalSpy hostBound(host.get(), &SessionController::peerBoundToAccount);
    QSignalSpy callerBound(caller.get(), &SessionController::peerBoundToAccount);
    // Forgets the requests made while logging in, so that what follows belongs to the two device
    // records.
    server->state().requests.clear();

    // The host hears of the caller first, so a bind of its own would reach the server first.
    toHost(command("system", "remoteDeviceInfo",
                   Json{{"uuid", "uuid-caller"}, {"connId", kCallerId}, {"platform", "linux"}}));
    toCaller(command("system", "remoteDeviceInfo",
                     Json{{"uuid", "uuid-host"}, {"connId", kHostId}, {"platform", "linux"}}));
    ASSERT_TRUE(waitUntil([&] { return callerBound.size() == 1; }));
    // That something does not happen can only be seen by waiting: this is expected to run out
    // after 300 milliseconds with no signal.
    EXPECT_FALSE(waitUntil([&] { return hostBound.size() > 0; }, 300));

    std::vector<Json> binds;
    for (const Json& request : requests()) {
        if (request["path"] == "/api/myDevice/createMyDeviceByApp") {
            // The server keeps the body as text, so it has to be parsed a second time.
            binds.push_back(Json::parse(request["body"].get<std::string>()));
        }
    }
    ASSERT_EQ(binds.size(), 1u);
    // The one bind is for the host's device, in the role of the side that is called.
    EXPECT_EQ(binds.front()["connId"], kHostId);
    EXPECT_EQ(binds.front()["role"], "called");
    // The host still knows who it is talking to.
    EXPECT_EQ(host->peerDeviceInfo().connId, kCallerId);
}

TEST_F(ControlCommandsTest, ScreenRequestWithPermissionSharesTheScreenWithItsSize) {
    // The size comes from the host's input library, so a value set here can be recognised in the
    // message that is sent.
    hostInput->size = QStringLiteral("2560x1440");
    toHost(command("screen", "startScreen", "_requestScreen"));
    // The first offer belongs to setting up the session. The second is the renewed one that
    // carries the screen.
    ASSERT_TRUE(waitUntil([&] { return offersFromHost() == 2; }));
    const std::vector<Json> sizes = sentCmd(*host, "screenSize");
    ASSERT_EQ(sizes.size(), 1u);
    // The sizes are written as floating point numbers, hence the ".0" in the text.
    EXPECT_EQ(sizes.front()["data"].dump(), R"({"width":2560.0,"height":1440.0})");
    EXPECT_FALSE(host->localMedia().videoSenderTrack().isEmpty());
    // The track being sent must be the one of the screen stream, not just any track.
    EXPECT_EQ(host->localMedia().videoSenderTrack(),
              host->localMedia().screenStream()->tracks.front().trackId);
    EXPECT_TRUE(host->localMedia().mediaStarted());

    // The controller fits the host's screen into its view.
    toCaller(sizes.front());
    caller->panel()->setLocalViewSize(1280, 740);
    // The expected scale follows the heights: 740 / 1440 is about 0.514, which makes the 2560 wide
    // picture about 1316 wide.
    EXPECT_NEAR(caller->panel()->videoScale(), 740.0 / 1440, 1e-9);
    EXPECT_NEAR(caller->panel()->fittedVideoWidth(), 2560 * 740.0 / 1440, 1e-9);
}

TEST_F(ControlCommandsTest, GateOffSendsTheChatLinePromptsOnceAndSharesNothing) {
    // The flag is on in the fixture, as the test before this one relies on, so it has to be taken
    // away here.
    allow(*hostApp, "allowScreen", false);
    QSignalSpy prompts(host->permissionGate(), &app::PermissionGate::permissionPromptRequested);
    toHost(command("screen", "startScreen", "_requestScreen"));
    toHost(command("screen", "startScreen", "_requestScreen"));
    EXPECT_EQ(chatLinesFrom(*host), (std::vector<std::string>{kPermissionMissing.toStdString(),
                                                              kPermissionMissing.toStdString()}));
    // The refusal is an ordinary chat message from the host to the caller, so the caller needs no
    // special case to show it.
    const Json line = sentCmd(*host, "newMessage").front()["data"];
    EXPECT_EQ(line["idFrom"], kHostId);
    EXPECT_EQ(line["idTo"], kCallerId);
    EXPECT_EQ(line["type"], 0);
    // The prompt of the first refusal is still unanswered, so the second adds a chat line but no
    // prompt.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.front().front().toString(), "allowScreen");

    // Turning the flag on does not replay the refused request; the next request works.
    host->permissionGate()->answerPermissionPrompt(true);
    EXPECT_TRUE(host->panel()->permissionsVisible());
    allow(*hostApp, "allowScreen", true);
    // The count still stands at the session's own offer, so the refused requests were not kept for
    // later.
    EXPECT_EQ(offersFromHost(), 1);
    EXPECT_TRUE(host->localMedia().videoSenderTrack().isEmpty());
    toHost(command("screen", "startScreen", "_requestScreen"));
    ASSERT_TRUE(waitUntil([&] { return offersFromHost() == 2; }));
}

TEST_F(ControlCommandsTest, ScreenRequestWithTheServiceOffWaitsForTheLocalUser) {
    // The service is running after the fixture's setup. It is stopped here, and awaited, so that
    // the request meets it switched off.
    tmtest::await(host->hostService().stop());
    ASSERT_FALSE(host->hostService().serviceIsOpen());
    QSignalSpy warnings(&host->hostService(), &app::HostService::warningRequested);

    toHost(command("screen", "startScreen", "_requestScreen"));
    // The permission is on, so the request passes the gate and then holds at the warning until the
    // local user answers.
    ASSERT_EQ(warnings.size(), 1);
    host->hostService().cancelWarning();
    // Gives the cancelled request the chance to run on before checking that it did nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(host->hostService().serviceIsOpen());
    EXPECT_TRUE(host->localMedia().videoSenderTrack().isEmpty());
    EXPECT_EQ(offersFromHost(), 1);

    toHost(command("screen", "startScreen", "_requestScreen"));
    // A refusal is not remembered: the next request asks the user again.
    ASSERT_EQ(warnings.size(), 2);
    host->hostService().confirmWarning();
    // Confirming is enough. The waiting request opens the service and then shares the screen
    // without another message from the peer.
    ASSERT_TRUE(waitUntil([&] { return offersFromHost() == 2; }));
    EXPECT_TRUE(host->hostService().serviceIsOpen());
    EXPECT_FALSE(host->localMedia().videoSenderTrack().isEmpty());
}

TEST_F(ControlCommandsTest, OlderScreenRequestAndCaseMismatch) {
    // Taken after the setup, so any later difference comes from the misspelled command.
    const qsizetype mediaCalls = media.calls().size();
    toHost(command("screen", "StartScreen", "_requestScreen"));  // not a command name
    QCoreApplication::processEvents();
    EXPECT_EQ(offersFromHost(), 1);
    EXPECT_EQ(media.calls().size(), mediaCalls);  // no capture started, no sender touched
    // The older form without a version, where the request's name is in the data.
    toHost(Json{{"type", "cmd"}, {"data", "_requestScreen"}});
    ASSERT_TRUE(waitUntil([&] { return offersFromHost() == 2; }));
    EXPECT_FALSE(host->localMedia().videoSenderTrack().isEmpty());
}

TEST_F(ControlCommandsTest, CameraRequestFollowsItsOwnFlag) {
    toHost(command("camera", "startCamera", "_requestCamera"));
    ASSERT_TRUE(waitUntil([&] { return host->localMedia().cameraStream().has_value(); }));
    // Waited for separately from the stream, since the new offer can only follow once there is a
    // track to send.
    ASSERT_TRUE(waitUntil([&] { return offersFromHost() == 2; }));
    EXPECT_EQ(host->localMedia().videoSenderTrack(),
              host->localMedia().cameraStream()->tracks.front().trackId);

    allow(*hostApp, "allowCamera", false);
    QSignalSpy prompts(host->permissionGate(), &app::PermissionGate::permissionPromptRequested);
    toHost(command("camera", "startCamera", "_requestCamera"));
    // The camera is already on, but a repeated request goes through the gate again and is refused.
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(chatLinesFrom(*host).back(), kPermissionMissing.toStdString());

    // Stopping needs no permission, so this works although the flag has just been turned off.
    toHost(command("camera", "stopCamera", "_requestStopCamera"));
    ASSERT_TRUE(waitUntil([&] { return !host->localMedia().cameraStream(); }));
    // Once the camera has stopped, nothing is left on the video sender.
    EXPECT_TRUE(host->localMedia().videoSenderTrack().isEmpty());
}

// A peer that shares its own camera asks with "startCamera" and "_sendCamera" to have it shown:
// this side shows the peer's video and its own camera stays off, whichever role it has.
TEST_F(ControlCommandsTest, APeerSendingItsCameraIsShownWithoutOpeningOurs) {
    for (SessionController* side : {host.get(), caller.get()}) {
        SCOPED_TRACE(side == host.get() ? "host" : "caller");
        // Counted anew for each side, as the baseline for showing that no local camera was opened.
        const int cameraOpens = media.callCount(app::media::method::getUserMedia);
        // An overlay the video replaces.
        side->menu()->handleMenuAction(QStringLiteral("setPermission"));
        ASSERT_TRUE(side->panel()->permissionsVisible());
        // Both are preconditions. Without them the checks after the message could pass with
        // nothing having changed.
        ASSERT_FALSE(side->panel()->remoteVideoShown());
        const Json sendCamera = command("camera", "startCamera", "_sendCamera");
        if (side == host.get()) {
            toHost(sendCamera);
        } else {
            toCaller(sendCamera);
        }
        EXPECT_TRUE(waitUntil([&] { return side->panel()->remoteVideoShown(); }));
        EXPECT_FALSE(side->panel()->permissionsVisible());
        // Lets any queued work run, so that a camera opened late would show up in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(media.callCount(app::media::method::getUserMedia), cameraOpens);
        EXPECT_FALSE(side->localMedia().cameraStream().has_value());
    }
    // Nothing of this side is being sent, so the host has no reason to make a new offer.
    EXPECT_EQ(offersFromHost(), 1);
}

TEST_F(ControlCommandsTest, InputReachesTheLibraryOnlyWithPermissionAndOnlyOnTheHost) {
    const Json mouse =
        command("mouse", "mouseInput", Json{{"mask", 8}, {"x", 142.857}, {"y", 80.5}});
    const Json key = command("keyboard", "keyInput",
                             Json{{"LogicalKey", "A"},
                                  {"Type", "down"},
                                  {"Ctrl", false},
                                  {"Shift", false},
                                  {"Alt", false},
                                  {"Meta", false}});
    // Off: dropped without a chat line or a prompt.
    QSignalSpy prompts(host->permissionGate(), &app::PermissionGate::permissionPromptRequested);
    toHost(mouse);
    toHost(key);
    EXPECT_TRUE(hostInput->mouse.empty());
    EXPECT_TRUE(hostInput->keys.empty());
    EXPECT_TRUE(chatLinesFrom(*host).empty());
    EXPECT_EQ(prompts.size(), 0);

    allow(*hostApp, "allowMouseKeyboard", true);
    toHost(mouse);
    toHost(key);
    ASSERT_EQ(hostInput->mouse.size(), 1u);
    // Fractions are rounded to whole pixels: 142.857 becomes 143 and 80.5 becomes 81.
    EXPECT_EQ(hostInput->mouse.front(), std::make_tuple(8, 143, 81));
    ASSERT_EQ(hostInput->keys.size(), 1u);
    // A newer key message has been decoded on the way, so the library gets its data written out
    // again as JSON.
    EXPECT_EQ(hostInput->keys.front().toStdString(), key["data"].dump());
    // Positions are clamped to the screen; non-finite ones never arrive as numbers. (A press
    // first only puts the pointer there: it is pressed once its gesture is known.)
    toHost(command("mouse", "mouseInput", Json{{"mask", 9}, {"x", -50}, {"y", 99999}}));
    // x goes from -50 to 0 and y from 99999 to 1079, the last row of a screen 1080 high. Mask 9
    // arrives as 8, the same mask as the move above.
    EXPECT_EQ(hostInput->mouse.back(), std::make_tuple(8, 0, 1079));
    toHost(command("mouse", "mouseInput", Json{{"mask", 9}, {"x", "1"}, {"y", 2}}));
    // A position given as text is dropped and not converted, so there are still the two calls from
    // before.
    EXPECT_EQ(hostInput->mouse.size(), 2u);

    // An older key message is handed on as it came.
    const std::string keyText = R"({"LogicalKey":"B","Type":"up","Ctrl":false})";
    toHost(Json{{"type", "keyInput"}, {"data", keyText}});
    EXPECT_EQ(hostInput->keys.back().toStdString(), keyText);

    // The controlling side takes no input from the host, whatever its own flags say.
    allow(*callerApp, "allowMouseKeyboard", true);
    toCaller(mouse);
    toCaller(key);
    EXPECT_TRUE(callerInput->mouse.empty());
    EXPECT_TRUE(callerInput->keys.empty());
}

TEST_F(ControlCommandsTest, PowerCommandsNeedTheInputPermissionAndReportFailures) {
    toHost(command("system", "powerDown", ""));
    // Refused at the gate, so the program runner was not called at all.
    EXPECT_TRUE(runner->lines.isEmpty());
    EXPECT_EQ(chatLinesFrom(*host).back(), kPermissionMissing.toStdString());

    allow(*hostApp, "allowMouseKeyboard", true);
    toHost(command("system", "powerDown", ""));
    toHost(command("system", "reboot", ""));
    toHost(command("system", "lockScreen", ""));  // nothing to run on Linux
    // Three commands were sent but two programs are expected, since locking has nothing to run
    // here.
    ASSERT_TRUE(waitUntil([&] { return runner->lines.size() == 2; }));
    EXPECT_EQ(runner->lines, (QStringList{"poweroff", "reboot"}));

    // Makes the next program end in a way that the host counts as a failure.
    runner->next = app::ProcessResult{true, 1, {}};
    const size_t linesBefore = chatLinesFrom(*host).size();
    toHost(Json{{"type", "cmd"}, {"data", "requestReboot"}});
    // A program that fails gives exactly one more chat line. The successful ones before it added
    // none.
    ASSERT_TRUE(waitUntil([&] { return chatLinesFrom(*host).size() == linesBefore + 1; }));
    // The line names the command that failed, so the peer can tell which request it belongs to.
    EXPECT_NE(chatLinesFrom(*host).back().find("reboot"), std::string::npos);

    // The controlling side never runs them.
    allow(*callerApp, "allowMouseKeyboard", true);
    // Emptied first, so that anything found afterwards would come from the caller.
    runner->lines.clear();
    toCaller(command("system", "powerDown", ""));
    QCoreApplication::processEvents();
    EXPECT_TRUE(runner->lines.isEmpty());
}

class WindowsHostCommandsTest : public ControlCommandsTest {
protected:
    void SetUp() override {
        // Has to be set before the base class runs its setup, which uses the platform when it
        // builds the host.
        hostPlatform = "windows";
        ControlCommandsTest::SetUp();
    }
};

TEST_F(WindowsHostCommandsTest, PowerRestartAndLockRunTheWindowsPrograms) {
    allow(*hostApp, "allowMouseKeyboard", true);
    toHost(command("system", "powerDown", ""));
    toHost(command("system", "reboot", ""));
    toHost(command("system", "lockScreen", ""));
    // Three programs this time: on Windows locking runs one as well.
    ASSERT_TRUE(waitUntil([&] { return runner->lines.size() == 3; }));
    EXPECT_EQ(runner->lines, (QStringList{"shutdown /s /t 3", "shutdown /r /t 0",
                                          "rundll32.exe user32.dll LockWorkStation"}));
}

class TestSourceHostTest : public ControlCommandsTest {
protected:
    void SetUp() override {
        // Set before the base class's setup as well, for the setting has to be in place when the
        // host is built.
        hostTestSources = true;
        ControlCommandsTest::SetUp();
    }
};

TEST_F(TestSourceHostTest, TheCameraAndMicrophoneAreGeneratedWhenTheSettingSaysSo) {
    // With no device present, a stream can only appear if its picture is generated.
    media.hasCamera = false;  // a machine without capture devices
    toHost(command("camera", "startCamera", "_requestCamera"));
    ASSERT_TRUE(waitUntil([&] { return host->localMedia().cameraStream().has_value(); }));
    EXPECT_TRUE(media.streams().back().arguments.value("testSource").toBool());
    tmtest::await(host->localMedia().startAudio());
    // startAudio has been awaited, so the last stream is now the one of the microphone and no
    // longer the camera's.
    EXPECT_TRUE(media.streams().back().arguments.value("testSource").toBool());
    // The other side asks its devices.
    tmtest::await(caller->localMedia().startAudio());
    // Without the setting the argument is left out altogether, not sent as false.
    EXPECT_FALSE(media.streams().back().arguments.contains("testSource"));
}

TEST_F(ControlCommandsTest, VideoSettingsRestartTheCaptureWithinBounds) {
    toHost(command("base", "setVideoSize", Json{{"videoSize", "1920x1080"}}));
    // No screen was shared before this. Setting a size starts a capture of its own, which brings
    // the second offer.
    ASSERT_TRUE(waitUntil([&] { return offersFromHost() == 2; }));
    EXPECT_EQ(host->localMedia().captureSize().width, 1920);
    EXPECT_EQ(host->localMedia().captureSize().height, 1080);
    // The reference is used only up to the next request, which adds another stream.
    const tmtest::FakeStream& latest = media.streams().back();
    EXPECT_EQ(latest.method, "getDisplayMedia");
    EXPECT_EQ(latest.arguments.value("width").toInt(), 1920);
    // The sender must have moved to the new capture's track, or the peer would not see the new
    // size.
    EXPECT_EQ(host->localMedia().videoSenderTrack(), latest.trackIds.front());

    toHost(command("base", "setVideoFPS", Json{{"videoFPS", "60"}}));
    ASSERT_TRUE(waitUntil([&] { return offersFromHost() == 3; }));
    // A new frame rate starts the capture again too, with the rate among its arguments.
    EXPECT_EQ(media.streams().back().arguments.value("frameRate").toInt(), 60);

    // Three faulty requests follow: a width out of bounds, a rate of zero and a value under the
    // wrong key. None may start a capture, so the number of streams must stay the same.
    const size_t streams = media.streams().size();
    toHost(command("base", "setVideoSize", Json{{"videoSize", "99999x1080"}}));
    toHost(command("base", "setVideoFPS", Json{{"videoFPS", "0"}}));
    toHost(command("base", "setVideoFPS", Json{{"fps", "30"}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(media.streams().size(), streams);
    // The last accepted value stays in force and is not replaced by a default.
    EXPECT_EQ(host->localMedia().videoFps(), "60");

    allow(*hostApp, "allowScreen", false);
    toHost(command("base", "setVideoFPS", Json{{"videoFPS", "15"}}));
    // The gate refuses the request before its value is stored, so the rate is still 60 and not 15.
    EXPECT_EQ(host->localMedia().videoFps(), "60");
    EXPECT_EQ(chatLinesFrom(*host).back(), kPermissionMissing.toStdString());
}

TEST_F(ControlCommandsTest, ObserverModeToggleAsksTheHostForInput) {
    // The caller starts out only watching, so the first toggle is the one that turns control on.
    EXPECT_TRUE(caller->panel()->observerMode());
    caller->menu()->toggleObserverMode();
    EXPECT_FALSE(caller->panel()->observerMode());
    ASSERT_EQ(sentCmd(*caller, "checkPermission").size(), 1u);
    caller->menu()->toggleObserverMode();
    // Going back to watching asks for nothing, so the number of requests stays at one.
    EXPECT_EQ(sentCmd(*caller, "checkPermission").size(), 1u);

    // The host's answer reaches the caller as a chat message and a notice.
    toCaller(sentCmd(*caller, "checkPermission").front());  // caller is no host: ignored
    EXPECT_TRUE(chatLinesFrom(*caller).empty());
    // The input flag is off on the host, so it answers the check with the line about the missing
    // permission.
    toHost(sentCmd(*caller, "checkPermission").front());
    // The two sides are not linked to each other, so the test passes the host's answer on itself.
    toCaller(sentCmd(*host, "newMessage").front());
    ASSERT_EQ(caller->chat().messages().size(), 1);
    EXPECT_EQ(caller->chat().messages().front().content, kPermissionMissing);
    EXPECT_TRUE(snackShown("收到消息", kPermissionMissing));
}

TEST_F(ControlCommandsTest, ChatInBothFormsIsKeptAsThePeersOwn) {
    // Both ids are false on purpose, to show that what the peer claims about them is not kept.
    const Json forged{{"idFrom", "someone else"},
                      {"idTo", "not me"},
                      {"timestamp", "1700000000000"},
                      {"content", "hi"},
                      {"type", 0}};
    toCaller(command("chat", "newMessage", forged));
    Json forgedAgain = forged;
    forgedAgain["content"] = "old form";
    // In the older form the chat line is JSON written into the data as text.
    toCaller(Json{{"type", "chat"}, {"data", forgedAgain.dump()}});
    ASSERT_EQ(caller->chat().messages().size(), 2);
    // The newest message comes first: "old form" arrived second and is at index 0.
    EXPECT_EQ(caller->chat().messages()[0].content, "old form");
    EXPECT_EQ(caller->chat().messages()[1].content, "hi");
    for (const app::ChatMessage& kept : caller->chat().messages()) {
        // The receiver fills in both ids from what it knows of the session, so a peer cannot speak
        // in another's name.
        EXPECT_EQ(kept.idFrom, QString::fromLatin1(kHostId));
        EXPECT_EQ(kept.idTo, caller->selfId());
    }
    EXPECT_TRUE(snackShown("收到消息", "old form"));
    // The list shown in the conversation has grown along with the stored messages.
    EXPECT_EQ(caller->chatObject()->conversation()->rowCount(), 2);
}

TEST_F(ControlCommandsTest, ClipboardTextFromThePeerReplacesTheLocalOne) {
    // Sets a known text first, so that the change can only come from the peer's message.
    QGuiApplication::clipboard()->setText("before");
    toCaller(command("clipboard", "getClipBoardData", Json{{"clipboardData", "abc"}}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc");
    EXPECT_TRUE(snackShown("收到剪贴板数据", "可以直接粘贴"));
}

TEST_F(ControlCommandsTest, KeyClipboardAndShellTextStayOutOfTheLogs) {
    std::ostringstream captured;
    // A second sink on the shared logger, which writes to the string stream next to the usual
    // outputs.
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
    spdlog::logger& log = app::AppLog::logger();
    const auto level = log.level();
    // The lowest level, so that even the most detailed lines are captured.
    log.set_level(spdlog::level::trace);
    log.sinks().push_back(sink);
    // Lets the key messages through the gate, so that the code behind it gets to log them as well.
    allow(*hostApp, "allowMouseKeyboard", true);
    toHost(command("keyboard", "keyInput", Json{{"LogicalKey", "Q7SECRETKEY"}, {"Type", "down"}}));
    toHost(Json{{"type", "keyInput"}, {"data", R"({"LogicalKey":"Q7SECRETKEY"})"}});
    toHost(command("shell", "shell", Json{{"shell", "Q7SECRETSHELL"}}));
    toCaller(command("clipboard", "getClipBoardData", Json{{"clipboardData", "Q7SECRETCLIP"}}));
    toCaller(command("shell", "terminalInfo", Json{{"info", "Q7SECRETOUT"}}));
    // Takes off the sink added above. It refers to the local stream and must not stay on the
    // shared logger once this test ends.
    log.sinks().pop_back();
    log.set_level(level);
    const std::string text = captured.str();
    // Without this check the next one would also pass if nothing had been captured.
    EXPECT_NE(text.find("keyInput"), std::string::npos);  // the message itself was logged
    // The beginning that all four private texts share, so one search covers key, shell, clipboard
    // and terminal output. On failure the whole log is printed.
    EXPECT_EQ(text.find("Q7SECRET"), std::string::npos) << text;
}

TEST_F(ControlCommandsTest, ShowingThePeersVideoClosesTheOverlays) {
    // A precondition: the status panel is open at the start, so that its closing can be seen.
    EXPECT_TRUE(host->panel()->statusPanelVisible());
    toHost(command("screen", "getScreen", "_sendScreen"));
    EXPECT_FALSE(host->panel()->statusPanelVisible());
    // Read straight after the message, with no waiting, so the switch has to happen while the
    // message is being handled.
    EXPECT_TRUE(host->panel()->remoteVideoShown());
}

}  // namespace
