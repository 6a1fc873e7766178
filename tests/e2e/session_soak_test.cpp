// Twenty sessions in a row between the same two installations, ended each way in turn: the
// controller hangs up, the host hangs up (结束远程), the controller is killed, the controller
// freezes. The host must survive every session and every peer: after each session both programs
// run and answer, and the host's memory settles under a ceiling. The harness fails the test on any
// crash or sanitizer report.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <cstdio>
#include <optional>
#include <vector>

#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/session_pair.h"
#include "tests/e2e/support/ui_flows.h"

namespace {

using nlohmann::json;
namespace control_panel = e2e::control_panel;

enum class SessionEnd { ControllerHangsUp, HostHangsUp, ControllerKilled, ControllerFrozen };

// The order the sessions end in, over and over.
constexpr std::pair<SessionEnd, const char*> kEndings[] = {
    {SessionEnd::ControllerHangsUp, "controller hangs up"},
    {SessionEnd::HostHangsUp, "host hangs up"},
    {SessionEnd::ControllerKilled, "controller killed"},
    {SessionEnd::ControllerFrozen, "controller frozen"}};
constexpr int kSessions = 20;

// A side whose peer is gone or frozen ends the session within this time.
constexpr int kPeerLossMs = 15000;

// Memory: the host's resident size after the last five sessions may average at most this much
// above its average after sessions 3 to 5 (the first sessions still fill caches, pools and the
// codecs' tables). A session that leaves a video frame or a pipeline behind leaks megabytes,
// which twenty sessions turn into more than this.
constexpr double kGrowthCeilingMb = 64;

// Smaller than AddressSanitizer's default 256 MB: freed memory waits in the quarantine until it
// is full, which would look like growth over the whole run.
constexpr const char* kQuarantine = "quarantine_size_mb=16";

const QString kHangup = QStringLiteral("] [debug] hangup");

// Window points: the host's 结束远程 under "本设备被远程连接中" and the connect tab's
// "允许控制本设备" switch (the controller's hang-up button is the control panel's).
constexpr int kEndRemoteX = 640, kEndRemoteY = 392;
using e2e::control_panel::kRailHangupX;
using e2e::control_panel::kRailHangupY;
constexpr int kConnectTabX = 44, kConnectTabY = 55;
constexpr int kAllowControlX = 1163, kAllowControlY = 392;

// The resident set of a process (VmRSS), in MB.
std::optional<double> residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return std::nullopt;
}

double average(const std::vector<double>& values, std::size_t first, std::size_t end) {
    double sum = 0;
    for (std::size_t i = first; i < end; ++i) {
        sum += values[i];
    }
    return sum / double(end - first);
}

class SessionSoak : public ::testing::Test {
protected:
    void SetUp() override {
        const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        for (e2e::AppInstance* app : {&host(), &controller()}) {
            app->setEnvironment("ASAN_OPTIONS",
                                asan.isEmpty() ? kQuarantine : asan + ":" + kQuarantine);
        }
        pair.setHostPreference("device_permission",
                               R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true,)"
                               R"("allowMouseKeyboard":true})");
        // 允许控制本设备 starts the service without the warning dialog.
        pair.setHostPreference("showStartTMServerWarning", "\"false\"");
        ASSERT_TRUE(pair.start()) << pair.lastError().toStdString();
    }

    e2e::AppInstance& host() { return pair.host(); }
    e2e::AppInstance& controller() { return pair.controller(); }

    // Both sides have ended the session: each printed one more hang-up than before it ended.
    ::testing::AssertionResult bothHungUp(int hostBefore, int controllerBefore, int timeoutMs) {
        if (!host().waitForOutput(kHangup, timeoutMs, hostBefore + 1)) {
            return ::testing::AssertionFailure() << "the host did not end the session\n"
                                                 << host().output().right(3000).toStdString();
        }
        if (!controller().waitForOutput(kHangup, timeoutMs, controllerBefore + 1)) {
            return ::testing::AssertionFailure() << "the controller did not end the session\n"
                                                 << controller().output().right(3000).toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // The program runs, its window takes a click (the connect tab, which the next session
    // needs), and it is online with the server.
    ::testing::AssertionResult answers(e2e::AppInstance& app, const char* who) {
        if (!app.running()) {
            return ::testing::AssertionFailure() << who << " is not running";
        }
        if (!app.clickUntil(kConnectTabX, kConnectTabY, QStringLiteral("home tab 0"))) {
            return ::testing::AssertionFailure() << who << " does not answer a click\n"
                                                 << app.output().right(3000).toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    bool bothOnline() {
        return e2e::eventually([&] {
            const json connections =
                pair.server().hook("GET", "/__test/signal/connections").value_or(json());
            return connections.contains("bound") && connections["bound"].size() == 2 &&
                   connections["bound"].contains(pair.hostId());
        });
    }

    void endSession(SessionEnd end, int occurrence) {
        const int hostBefore = int(host().output().count(kHangup));
        const int controllerBefore = int(controller().output().count(kHangup));
        switch (end) {
            case SessionEnd::ControllerHangsUp:
                ASSERT_TRUE(control_panel::showMenu(controller(), true));
                ASSERT_TRUE(controller().clickUntil(kRailHangupX, kRailHangupY, kHangup));
                ASSERT_TRUE(bothHungUp(hostBefore, controllerBefore, kPeerLossMs));
                break;
            case SessionEnd::HostHangsUp:
                ASSERT_TRUE(host().clickUntil(kEndRemoteX, kEndRemoteY, kHangup))
                    << host().output().right(3000).toStdString();
                ASSERT_TRUE(bothHungUp(hostBefore, controllerBefore, kPeerLossMs));
                // 结束远程 also stopped the service: the host's user lets it be controlled again.
                ASSERT_TRUE(host().waitForOutput("host service off", kPeerLossMs));
                ASSERT_TRUE(answers(host(), "the host"));
                ASSERT_TRUE(host().clickUntil(kAllowControlX, kAllowControlY, "host service on"))
                    << host().output().right(3000).toStdString();
                break;
            case SessionEnd::ControllerKilled:
                controller().kill();
                ASSERT_TRUE(host().waitForOutput(kHangup, kPeerLossMs, hostBefore + 1))
                    << host().output().right(3000).toStdString();
                ASSERT_TRUE(pair.restartController()) << pair.lastError().toStdString();
                break;
            case SessionEnd::ControllerFrozen:
                endFrozenSession(hostBefore, controllerBefore, occurrence % 2 == 0);
                break;
        }
    }

    // The controller stops dead (SIGSTOP) while its signalling connection stays up: the host
    // must notice on the peer connection alone. Then the controller goes on (SIGCONT) and ends
    // its side, or is killed while frozen and started again.
    void endFrozenSession(int hostBefore, int controllerBefore, bool resume) {
        controller().freeze();
        const bool noticed = host().waitForOutput(kHangup, kPeerLossMs, hostBefore + 1);
        EXPECT_TRUE(noticed) << "the host still held the session " << kPeerLossMs
                             << " ms after its peer froze";
        if (resume) {
            controller().resume();
            if (!noticed) {
                // Let the soak go on: the controller ends the session itself.
                ASSERT_TRUE(control_panel::showMenu(controller(), true));
                ASSERT_TRUE(controller().clickUntil(kRailHangupX, kRailHangupY, kHangup));
            }
            ASSERT_TRUE(bothHungUp(hostBefore, controllerBefore, 30000));
        } else {
            controller().kill();
            ASSERT_TRUE(host().waitForOutput(kHangup, kPeerLossMs, hostBefore + 1));
            ASSERT_TRUE(pair.restartController()) << pair.lastError().toStdString();
        }
    }

    e2e::SessionPair pair;
};

TEST_F(SessionSoak, TwentySessionsEndedEveryWayLeaveBothAliveAndTheHostsMemorySettled) {
    std::vector<double> hostMb;
    int frozen = 0;
    for (int session = 1; session <= kSessions; ++session) {
        const auto [end, endName] = kEndings[(session - 1) % std::size(kEndings)];
        SCOPED_TRACE(QStringLiteral("session %1 (%2)").arg(session).arg(endName).toStdString());
        ASSERT_TRUE(pair.connect()) << pair.lastError().toStdString();
        // Video flows, so that each session builds and tears down the whole media path.
        ASSERT_TRUE(control_panel::requestRemoteScreen(pair))
            << host().output().right(3000).toStdString();
        endSession(end, end == SessionEnd::ControllerFrozen ? frozen++ : 0);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(answers(host(), "the host"));
        ASSERT_TRUE(answers(controller(), "the controller"));
        ASSERT_TRUE(bothOnline());

        const std::optional<double> hostNow = residentMb(host().processId());
        const std::optional<double> controllerNow = residentMb(controller().processId());
        ASSERT_TRUE(hostNow && controllerNow);
        hostMb.push_back(*hostNow);
        std::printf("session %2d (%s): host RSS %.1f MB, controller RSS %.1f MB\n", session,
                    endName, *hostNow, *controllerNow);
        std::fflush(stdout);
    }
    // The host ran through all of it; the controller was started again after each kill, so its
    // figures are printed but not judged.
    const double settled = average(hostMb, 2, 5);
    const double last = average(hostMb, hostMb.size() - 5, hostMb.size());
    std::printf("host RSS: sessions 3-5 %.1f MB, last five %.1f MB\n", settled, last);
    EXPECT_LE(last - settled, kGrowthCeilingMb);
}

}  // namespace
