// The host's power, restart and lock command lines per platform.
#include <gtest/gtest.h>

#include "app/session/host/SystemCommands.h"
#include "tests/support/qt_wait.h"

namespace {

using app::SystemAction;

TEST(SystemCommands, CommandLinesPerPlatform) {
    struct Case {
        SystemAction action;
        const char* platform;
        // No value means that the platform has no command line for the action. The whole optional
        // is compared, so an empty string would not pass for it.
        std::optional<QString> line;
    };
    const Case cases[] = {
        {SystemAction::PowerOff, "linux", QStringLiteral("poweroff")},
        {SystemAction::Reboot, "linux", QStringLiteral("reboot")},
        {SystemAction::Lock, "linux", std::nullopt},
        {SystemAction::PowerOff, "windows", QStringLiteral("shutdown /s /t 3")},
        {SystemAction::Reboot, "windows", QStringLiteral("shutdown /r /t 0")},
        {SystemAction::Lock, "windows", QStringLiteral("rundll32.exe user32.dll LockWorkStation")},
        {SystemAction::PowerOff, "android", std::nullopt},
        {SystemAction::Reboot, "macos", std::nullopt},
        {SystemAction::Lock, "ios", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::systemCommandLine(c.action, c.platform), c.line) << c.platform;
    }
}

// Three outcomes are told apart: exit 0 is a success, exit 3 is a program that started but failed,
// and a missing program never started.
TEST(SystemCommands, TheRealRunnerReportsStartFailuresAndExitCodes) {
    app::SystemProcessRunner runner;
    const app::ProcessResult ok = tmtest::await(runner.run(QStringLiteral("sh -c \"exit 0\"")));
    EXPECT_TRUE(ok.succeeded());
    // The quotes must keep `exit 3` a single argument. With `sh -c exit 3` the shell would run a
    // bare `exit`, take 3 as its `$0` and return 0.
    const app::ProcessResult failed = tmtest::await(runner.run(QStringLiteral("sh -c \"exit 3\"")));
    EXPECT_TRUE(failed.started);
    EXPECT_EQ(failed.exitCode, 3);
    // The path does not exist, so the failure comes from the start itself, and the result still
    // arrives through the awaited future.
    const app::ProcessResult missing =
        tmtest::await(runner.run(QStringLiteral("/nonexistent/program --flag")));
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.succeeded());
}

}  // namespace
