// A controller works a host over a real session: the host's screen reaches the controller's
// window, and the controller's pointer and keys reach the host's display through XTest.
#include <gtest/gtest.h>

#include <QThread>

#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/display_program.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/session_pair.h"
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
    void toggleMenu() { ASSERT_TRUE(control_panel::toggleMenu(controller())); }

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
    toggleMenu();
    // The host's pattern comes out of the controller's decoder onto its screen.
    e2e::DisplayProgram reader(TM_PATTERN_READER_PATH,
                               {"--display", pair.controllerDisplay().display(), "--expect",
                                kPatternValue, "--seconds", "40"},
                               pair.controllerDisplay().display());
    ASSERT_EQ(reader.waitForExit(60000), 0) << reader.output().toStdString();

    // In observer mode nothing reaches the host.
    const auto before = hostPointer();
    ASSERT_TRUE(controller().click(300, 200));
    QThread::msleep(1500);
    EXPECT_EQ(hostPointer(), before);
    EXPECT_FALSE(host().output().contains("get mouseInput"));

    // Control mode: the host pointer goes where the controller points, in host pixels (the video
    // is shown at its own size).
    toggleMenu();  // the menu again
    enterControlMode();
    toggleMenu();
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
    toggleMenu();
    const auto before = hostPointer();
    ASSERT_TRUE(controller().click(400, 300));
    ASSERT_TRUE(host().waitForOutput("get mouseInput", 20000))
        << controller().output().right(3000).toStdString();
    QThread::msleep(500);
    EXPECT_EQ(hostPointer(), before);
}

}  // namespace
