// The remote shell between two devices in a session: the controller's "startShell" opens a shell
// on the host behind "allowShell", its input and output travel as "shell" commands, and hang-up
// ends it.
#include <gtest/gtest.h>

#include "tests/session/commands/control_session_fixture.h"
#include "tests/session/shell/shell_test_support.h"

namespace {

using app::Json;
using tmtest::goneAndReaped;
using tmtest::kPermissionMissing;
using tmtest::waitUntil;

class ShellSessionTest : public tmtest::ControlSessionFixture {
protected:
    void SetUp() override {
        hadShell_ = qEnvironmentVariableIsSet("SHELL");
        previousShell_ = qgetenv("SHELL");
        qputenv("SHELL", "/bin/sh");
        ControlSessionFixture::SetUp();
    }
    void TearDown() override {
        ControlSessionFixture::TearDown();
        if (hadShell_) {
            qputenv("SHELL", previousShell_);
        } else {
            qunsetenv("SHELL");
        }
    }

    std::string terminalOutputFromHost() {
        std::string text;
        for (const Json& c : sentCmd(*host, "terminalInfo")) {
            EXPECT_EQ(c["type"], "shell");
            text += c["data"]["info"].get<std::string>();
        }
        return text;
    }
    bool waitForHostOutput(const std::string& text) {
        return waitUntil([&] { return terminalOutputFromHost().find(text) != std::string::npos; });
    }
    void startShellOnHost() { toHost(command("shell", "startShell", "_requestShell")); }
    void typeOnHost(const std::string& text) {
        toHost(command("shell", "shell", Json{{"shell", text}}));
    }

private:
    bool hadShell_ = false;
    QByteArray previousShell_;
};

TEST_F(ShellSessionTest, ControllerRunsACommandInTheHostsShellAndHangupEndsIt) {
    allow(*hostApp, "allowShell", true);
    startShellOnHost();
    ASSERT_TRUE(host->shell()->pty());
    const pid_t first = host->shell()->pty()->pid();
    typeOnHost(tmtest::kSixTimesSeven);
    ASSERT_TRUE(waitForHostOutput("42")) << terminalOutputFromHost();

    // A second start replaces the shell; the first is gone.
    startShellOnHost();
    ASSERT_TRUE(host->shell()->pty());
    const pid_t second = host->shell()->pty()->pid();
    EXPECT_TRUE(goneAndReaped(first));

    // The shell is ended as hang-up begins, before anything of the hang-up can wait or fail.
    QCoro::Task<> hangingUp = host->hangup();
    EXPECT_FALSE(host->shell()->pty());
    EXPECT_TRUE(goneAndReaped(second));
    tmtest::await(std::move(hangingUp));
}

TEST_F(ShellSessionTest, NoShellWithoutAllowShellOrOnTheControllingSide) {
    allow(*hostApp, "allowShell", false);
    startShellOnHost();
    EXPECT_FALSE(host->shell()->pty());
    EXPECT_EQ(chatLinesFrom(*host), std::vector<std::string>{kPermissionMissing.toStdString()});

    // The controlling side never opens a shell, whatever its own flags say.
    allow(*callerApp, "allowShell", true);
    toCaller(command("shell", "startShell", "_requestShell"));
    EXPECT_FALSE(caller->shell()->pty());

    // Turning the flag off stops input reaching a shell that was let in before.
    allow(*hostApp, "allowShell", true);
    startShellOnHost();
    ASSERT_TRUE(host->shell()->pty());
    allow(*hostApp, "allowShell", false);
    typeOnHost("echo BLOCKED$((2+3))\n");
    allow(*hostApp, "allowShell", true);
    typeOnHost("echo OPEN$((2+3))\n");
    ASSERT_TRUE(waitForHostOutput("OPEN5")) << terminalOutputFromHost();
    EXPECT_EQ(terminalOutputFromHost().find("BLOCKED"), std::string::npos);
}

}  // namespace
