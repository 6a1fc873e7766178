// A controller works a host over a real session: the host's screen reaches the controller's
// window, and the controller's pointer and keys reach the host's display through XTest.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/coturn_process.h"
#include "tests/e2e/support/display_program.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/session_pair.h"
#include "tests/e2e/support/setup_time.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

using e2e::eventually;
namespace control_panel = e2e::control_panel;

// The pattern the host shows. The host screen has the size of the controller's window (1280 ×
// 740), so the video is shown at its own size and window points are host points.
constexpr const char* kPatternValue = "4242424242";
const QString kHostScreen = QStringLiteral("1280x740x24");

QString permissions(bool input) {
    return QStringLiteral(R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true,)"
                          R"("allowMouseKeyboard":%1})")
        .arg(input ? "true" : "false");
}

class RemoteControl : public ::testing::Test {
protected:
    void startSession(bool inputAllowed) {
        pair.setHostPreference("device_permission", permissions(inputAllowed));
        ASSERT_TRUE(pair.start()) << pair.lastError().toStdString();
        ASSERT_TRUE(pair.connect()) << pair.lastError().toStdString();
    }

    // Chooses 远程桌面: the host shares its screen and the controller shows it.
    void requestScreen() {
        ASSERT_TRUE(control_panel::requestRemoteScreen(pair))
            << controller().output().toStdString() << host().output().toStdString();
    }
    void enterControlMode() {
        ASSERT_TRUE(control_panel::enterControlMode(pair)) << controller().output().toStdString();
    }
    void hideMenu() { ASSERT_TRUE(control_panel::showMenu(controller(), false)); }
    void showMenu() { ASSERT_TRUE(control_panel::showMenu(controller(), true)); }

    std::optional<std::pair<int, int>> hostPointer() {
        const auto location =
            e2e::xdotool(pair.hostDisplay().display(), {"getmouselocation", "--shell"});
        if (!location) {
            return std::nullopt;
        }
        int x = -1;
        int y = -1;
        for (const QString& line : location->split('\n')) {
            if (line.startsWith("X=")) {
                x = line.mid(2).toInt();
            } else if (line.startsWith("Y=")) {
                y = line.mid(2).toInt();
            }
        }
        return std::make_pair(x, y);
    }

    // Presses at a window point of the controller, moves by (dx, dy) in steps and releases.
    bool dragOnController(int x, int y, int dx, int dy) {
        const auto window = controller().waitForWindow();
        const QString display = pair.controllerDisplay().display();
        if (!window || !e2e::xdotool(display, {"mousemove", "--window", *window, QString::number(x),
                                               QString::number(y), "mousedown", "1"})) {
            return false;
        }
        for (int step = 1; step <= 10; ++step) {
            e2e::xdotool(display,
                         {"mousemove", "--window", *window, QString::number(x + dx * step / 10),
                          QString::number(y + dy * step / 10)});
            QThread::msleep(30);
        }
        return e2e::xdotool(display, {"mouseup", "1"}).has_value();
    }

    e2e::AppInstance& host() { return pair.host(); }
    e2e::AppInstance& controller() { return pair.controller(); }

    e2e::SessionPair pair{kHostScreen};
};

TEST_F(RemoteControl, ControllerSeesTheHostScreenAndDrivesItsPointerAndKeys) {
    startSession(true);
    // A known picture on the host's screen, and a window that reports what reaches it.
    e2e::DisplayProgram pattern(
        TM_PATTERN_CLOCK_PATH,
        {"--value", kPatternValue, "--cell", "24", "--geometry", "800x300+240+60"},
        pair.hostDisplay().display());
    e2e::DisplayProgram probe(TM_X11_PROBE_PATH, {"--geometry", "400x250+440+420"},
                              pair.hostDisplay().display());
    ASSERT_TRUE(probe.waitForOutput("ready")) << probe.output().toStdString();

    requestScreen();
    hideMenu();
    // The host's pattern comes out of the controller's decoder onto its screen.
    e2e::DisplayProgram reader(TM_PATTERN_READER_PATH,
                               {"--display", pair.controllerDisplay().display(), "--expect",
                                kPatternValue, "--seconds", "40"},
                               pair.controllerDisplay().display());
    ASSERT_EQ(reader.waitForExit(60000), 0) << reader.output().toStdString();

    // In observer mode nothing reaches the host.
    const auto before = hostPointer();
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(controller().click(300, 200));
    QThread::msleep(1500);
    EXPECT_EQ(hostPointer(), before);
    EXPECT_FALSE(host().output().contains("get mouseInput"));

    // Control mode: the host pointer goes where the controller points, in host pixels (the video
    // is shown at its own size).
    showMenu();
    enterControlMode();
    hideMenu();
    // A click lands in the probe window, which then takes typed text and the wheel.
    ASSERT_TRUE(controller().click(600, 500));
    ASSERT_TRUE(probe.waitForOutput("press 1 600 500")) << probe.output().toStdString();
    ASSERT_TRUE(probe.waitForOutput("release 1 600 500"));
    EXPECT_EQ(hostPointer(), std::make_pair(600, 500));
    ASSERT_TRUE(controller().type("hi"));
    EXPECT_TRUE(probe.waitForOutput("text hi")) << probe.output().toStdString();
    ASSERT_TRUE(e2e::xdotool(pair.controllerDisplay().display(), {"click", "5"}));
    EXPECT_TRUE(probe.waitForOutput("press 5")) << probe.output().toStdString();
}

TEST_F(RemoteControl, WithoutTheInputPermissionNothingReachesTheHost) {
    startSession(false);
    requestScreen();
    enterControlMode();
    // The host refuses with a chat line to the controller.
    EXPECT_TRUE(controller().waitForOutput("远程设备没有打开相应权限", 20000))
        << controller().output().toStdString();
    hideMenu();
    const auto before = hostPointer();
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(controller().click(400, 300));
    ASSERT_TRUE(host().waitForOutput("get mouseInput", 20000))
        << controller().output().right(3000).toStdString();
    QThread::msleep(500);
    EXPECT_EQ(hostPointer(), before);
}

TEST_F(RemoteControl, MenuEntriesReachTheHostThroughTheirConfirmations) {
    // The host's restart program is a stand-in that notes its call: a test never restarts.
    QTemporaryDir programs;
    const QString calls = programs.filePath("calls.txt");
    QFile fake(programs.filePath("reboot"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write(QStringLiteral("#!/bin/sh\necho reboot >> %1\n").arg(calls).toUtf8());
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    host().setEnvironment("PATH", programs.path() + ":" + qEnvironmentVariable("PATH"));
    startSession(true);
    e2e::DisplayProgram probe(TM_X11_PROBE_PATH, {"--geometry", "400x250+440+420"},
                              pair.hostDisplay().display());
    ASSERT_TRUE(probe.waitForOutput("ready")) << probe.output().toStdString();
    requestScreen();

    // Sound, capture size and frame rate, and the video stopped, from the sub rail.
    ASSERT_TRUE(
        control_panel::chooseSubEntry(controller(), control_panel::kRemoteSound, "sub menu 2"));
    EXPECT_TRUE(host().waitForOutput("get _requestAudio")) << host().output().toStdString();
    ASSERT_TRUE(control_panel::setRemoteVideo(pair, "1920x1080", "15"))
        << host().output().right(3000).toStdString();
    EXPECT_TRUE(host().waitForOutput("selectVideoSize"));
    // The encoder follows the new size: the sender's pipeline keeps its caps agreement.
    QThread::msleep(1500);
    EXPECT_FALSE(host().output().contains("not-negotiated")) << host().output().toStdString();
    ASSERT_TRUE(
        control_panel::chooseSubEntry(controller(), control_panel::kStopVideo, "sub menu 6"));
    EXPECT_TRUE(host().waitForOutput("stop stopScreen"));

    // Lock: Ctrl+L reaches the host's focused window after "确定".
    ASSERT_TRUE(
        control_panel::chooseMainEntry(controller(), control_panel::kLockScreen, "lockScreen"));
    ASSERT_TRUE(controller().clickUntil(control_panel::kConfirmOkX, control_panel::kConfirmOkY,
                                        "confirmed lockScreen"));
    EXPECT_TRUE(probe.waitForOutput("key l 4")) << probe.output().toStdString();

    // Restart: nothing runs before "确定"; then the host runs its restart program.
    ASSERT_TRUE(control_panel::chooseMainEntry(controller(), control_panel::kReboot, "reboot"));
    QThread::msleep(1000);
    EXPECT_FALSE(QFile::exists(calls));
    ASSERT_TRUE(controller().clickUntil(control_panel::kConfirmOkX, control_panel::kConfirmOkY,
                                        "confirmed reboot"));
    EXPECT_TRUE(eventually([&] { return QFile::exists(calls); }))
        << host().output().right(2000).toStdString();
}

TEST_F(RemoteControl, RemoteCameraFromTestSourcesIsSwitchedAndStopped) {
    // The host machine has no camera: its generated picture stands in.
    host().setEnvironment("TELMORA_MEDIA_TEST_SOURCES", "true");
    startSession(true);
    ASSERT_TRUE(control_panel::chooseMainEntry(controller(), control_panel::kRemoteCamera,
                                               "requestCamera"));
    ASSERT_TRUE(host().waitForOutput("get _requestCamera")) << host().output().toStdString();
    ASSERT_TRUE(host().waitForOutput("startCamera"));
    ASSERT_TRUE(controller().waitForOutput("onTrack", 30000))
        << controller().output().right(3000).toStdString();
    // 切换摄像头: the host asks its plug-in for the next camera (there is none here).
    ASSERT_TRUE(control_panel::chooseSubEntry(controller(), 0, "sub menu 0"));
    EXPECT_TRUE(host().waitForOutput("get _requestToggleCamera"));
    EXPECT_TRUE(host().waitForOutput("switching the camera"));
    // 停止视频.
    ASSERT_TRUE(control_panel::chooseSubEntry(controller(), 3, "sub menu 3"));
    EXPECT_TRUE(host().waitForOutput("get _requestStopCamera"));
}

TEST_F(RemoteControl, TheMousePadMovesTheHostPointer) {
    startSession(true);
    requestScreen();
    enterControlMode();
    ASSERT_TRUE(
        control_panel::chooseSubEntry(controller(), control_panel::kTouchMode, "sub menu 1"));
    hideMenu();
    // The pad's corner is the host pointer: dragged by (100, 60) from (200, 200).
    ASSERT_TRUE(
        dragOnController(control_panel::kMousePadX + 20, control_panel::kMousePadY + 50, 100, 60));
    EXPECT_TRUE(eventually([&] { return hostPointer() == std::make_pair(300, 260); }))
        << hostPointer().value_or(std::make_pair(-1, -1)).first << ","
        << hostPointer().value_or(std::make_pair(-1, -1)).second;
}

// Both installations allow only relayed candidates: the session, its video and its input go
// through a coturn relay on loopback.
class RemoteControlThroughTurn : public ::testing::Test {
protected:
    e2e::CoturnProcess coturn;
};

TEST_F(RemoteControlThroughTurn, OnlyTheRelayCarriesTheSession) {
    ASSERT_TRUE(coturn.ok()) << coturn.output().toStdString();
    e2e::SessionPair pair(kHostScreen, coturn.devServerArguments());
    pair.setHostPreference("device_permission", permissions(true));
    for (e2e::AppInstance* app : {&pair.host(), &pair.controller()}) {
        app->setEnvironment("TELMORA_ICE_TRANSPORT_POLICY", "relay");
    }
    ASSERT_TRUE(pair.start()) << pair.lastError().toStdString();
    ASSERT_TRUE(pair.connect()) << pair.lastError().toStdString();
    // For the log (bench/ holds the limit): from the controller's request to both connected.
    const std::optional<qint64> setUp =
        e2e::sessionSetupMs(pair.controller().output(), pair.host().output());
    ASSERT_TRUE(setUp.has_value());
    std::printf("relayed set-up: %lld ms\n", static_cast<long long>(*setUp));
    e2e::DisplayProgram pattern(
        TM_PATTERN_CLOCK_PATH,
        {"--value", kPatternValue, "--cell", "24", "--geometry", "800x300+240+60"},
        pair.hostDisplay().display());
    ASSERT_TRUE(control_panel::requestRemoteScreen(pair))
        << pair.controller().output().toStdString();
    ASSERT_TRUE(control_panel::showMenu(pair.controller(), false));
    e2e::DisplayProgram reader(TM_PATTERN_READER_PATH,
                               {"--display", pair.controllerDisplay().display(), "--expect",
                                kPatternValue, "--seconds", "40"},
                               pair.controllerDisplay().display());
    ASSERT_EQ(reader.waitForExit(60000), 0) << reader.output().toStdString();

    // Every candidate either side sent was a relayed one.
    const auto messages = pair.server().hook("GET", "/__test/signal/messages");
    ASSERT_TRUE(messages && messages->is_array());
    int candidates = 0;
    for (const nlohmann::json& message : *messages) {
        if (message.value("type", "") != "candidate") {
            continue;
        }
        const std::string line = message["data"]["candidate"].value("candidate", "");
        EXPECT_NE(line.find(" typ relay"), std::string::npos) << line;
        ++candidates;
    }
    EXPECT_GT(candidates, 0);
}

}  // namespace
