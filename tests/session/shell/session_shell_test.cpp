// The host's shell of a session: output goes to the controller as "terminalInfo", input goes to
// the newest shell, the end of the session ends it, and the logs never see shell text.
#include <gtest/gtest.h>

#include "app/core/logging/AppLog.h"
#include "app/session/shell/SessionShell.h"
#include "tests/session/shell/shell_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using tmtest::goneAndReaped;
using tmtest::waitUntil;

class SessionShellTest : public ::testing::Test {
protected:
    SessionShellTest() {
        previousShell_ = qgetenv("SHELL");
        hadShell_ = qEnvironmentVariableIsSet("SHELL");
        qputenv("SHELL", "/bin/sh");
    }
    ~SessionShellTest() override {
        if (hadShell_) {
            qputenv("SHELL", previousShell_);
        } else {
            qunsetenv("SHELL");
        }
    }

    std::string output() const {
        std::string text;
        for (const auto& [cmd, data] : sent) {
            text += data.at("info").get<std::string>();
        }
        return text;
    }
    bool waitForOutput(const std::string& text) {
        return waitUntil([&] { return output().find(text) != std::string::npos; });
    }

    std::vector<std::pair<QString, Json>> sent;
    app::SessionShell shell{app::SessionShellLinks{
        .platform = "linux",
        .sendShellCommand = [this](const QString& cmd,
                                   const Json& data) { sent.emplace_back(cmd, data); },
    }};

private:
    QByteArray previousShell_;
    bool hadShell_ = false;
};

TEST_F(SessionShellTest, OutputGoesToTheControllerAsTerminalInfo) {
    shell.startShellServer();
    ASSERT_TRUE(shell.pty());
    shell.writeInput(QString::fromLatin1(tmtest::kSixTimesSeven));
    ASSERT_TRUE(waitForOutput("42")) << output();
    for (const auto& [cmd, data] : sent) {
        EXPECT_EQ(cmd, QStringLiteral("terminalInfo"));
        EXPECT_EQ(data.size(), 1u);
        EXPECT_TRUE(data.at("info").is_string());
    }
    // Non-ASCII input reaches the shell as UTF-8 and comes back as the same text.
    shell.writeInput(QStringLiteral("echo 终端$((1+2))\n"));
    EXPECT_TRUE(waitForOutput("终端3")) << output();
}

TEST_F(SessionShellTest, InputWithoutShellIsDroppedAndASecondStartReplacesTheFirst) {
    shell.writeInput(QStringLiteral("echo nobody\n"));
    EXPECT_FALSE(shell.pty());
    EXPECT_TRUE(sent.empty());

    shell.startShellServer();
    ASSERT_TRUE(shell.pty());
    const pid_t first = shell.pty()->pid();
    shell.startShellServer();
    ASSERT_TRUE(shell.pty());
    const pid_t second = shell.pty()->pid();
    EXPECT_NE(first, second);
    EXPECT_TRUE(goneAndReaped(first));

    // Later input goes to the new shell: it answers with its own process ID.
    shell.writeInput(QStringLiteral("echo PID=$$.\n"));
    EXPECT_TRUE(waitForOutput("PID=" + std::to_string(second) + ".")) << output();

    shell.endSession();
    EXPECT_FALSE(shell.pty());
    EXPECT_TRUE(goneAndReaped(second));
    shell.writeInput(QStringLiteral("echo after the end\n"));
    shell.endSession();  // again: nothing left to end
}

TEST_F(SessionShellTest, ShellThatExitsLeavesNoShellAndLaterInputIsDropped) {
    shell.startShellServer();
    ASSERT_TRUE(shell.pty());
    const pid_t pid = shell.pty()->pid();
    shell.writeInput(QStringLiteral("exit\n"));
    ASSERT_TRUE(waitUntil([&] { return shell.pty() == nullptr; }));
    EXPECT_TRUE(goneAndReaped(pid));
    shell.writeInput(QStringLiteral("echo too late\n"));
    // The destroyed process object must not be touched by anything queued for it.
    QCoreApplication::processEvents();
}

TEST_F(SessionShellTest, ShellThatCannotStartLeavesNoShell) {
    qputenv("SHELL", "/nonexistent/shell");
    shell.startShellServer();
    EXPECT_FALSE(shell.pty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(SessionShellTest, ShellTextNeverReachesTheLog) {
    auto& logger = app::AppLog::logger();
    const auto level = logger.level();
    logger.set_level(spdlog::level::trace);
    tmtest::LogCapture log(logger);
    shell.startShellServer();
    shell.writeInput(QStringLiteral("echo SECRET$((3+4))WORD\n"));
    ASSERT_TRUE(waitForOutput("SECRET7WORD")) << output();
    logger.set_level(level);
    EXPECT_EQ(log.count(spdlog::level::trace, "startShellServer"), 1u);
    EXPECT_GE(log.count(spdlog::level::trace, "send terminal: "), 1u);
    EXPECT_EQ(log.count(spdlog::level::trace, "SECRET"), 0u);
}

}  // namespace
