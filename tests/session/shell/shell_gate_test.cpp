// Shell input passes the same rules as the shell's start: only the host carries it out, and only
// while "allowShell" is on; without it the input is dropped without a chat line or prompt.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/session/commands/CommandDispatcher.h"

namespace {

using app::CommandKind;
using app::Json;
using app::RoutedCommand;

TEST(ShellGate, ShellInputNeedsTheHostRoleAndAllowShellSilently) {
    EXPECT_EQ(app::silentlyRequiredPermission(CommandKind::ShellInput), "allowShell");
    EXPECT_EQ(app::requiredPermission(CommandKind::StartShell), "allowShell");

    struct Case {
        bool host;
        std::optional<bool> allowShell;  // absent: no permission map entry
        bool carriedOut;
    };
    const Case cases[] = {
        {true, true, true},   {true, false, false},  {true, std::nullopt, false},
        {false, true, false}, {false, false, false},
    };
    const Json input = Json{
        {"type", "shell"}, {"cmd", "shell"}, {"data", Json{{"shell", "ls\n"}}}, {"version", "2"}};
    const Json olderInput = Json{{"type", "shell"}, {"data", "ls\n"}};
    for (const Case& c : cases) {
        std::optional<Json> permission = Json::object();
        if (c.allowShell) {
            (*permission)["allowShell"] = *c.allowShell;
        }
        std::vector<QString> chatLines;
        std::vector<QString> written;
        app::CommandDispatcher dispatcher(
            [&] { return c.host; },
            app::PermissionGateLinks{
                .devicePermission = [&]() -> const std::optional<Json>& { return permission; },
                .sendChatLine = [&](const QString& text) { chatLines.push_back(text); },
                .sendCommand = [](const QString&, const QString&, const Json&) {},
            });
        dispatcher.handle(CommandKind::ShellInput,
                          app::CommandDispatcher::atOnce([&](const RoutedCommand& command) {
                              written.push_back(app::dataText(command, "shell").value_or("?"));
                          }));
        QSignalSpy prompts(&dispatcher.permissions(),
                           &app::PermissionGate::permissionPromptRequested);
        dispatcher.handleControlMessage(QString::fromStdString(input.dump()));
        dispatcher.handleControlMessage(QString::fromStdString(olderInput.dump()));
        const auto expected =
            c.carriedOut ? std::vector<QString>{"ls\n", "ls\n"} : std::vector<QString>{};
        EXPECT_EQ(written, expected)
            << "host " << c.host << " allowShell " << c.allowShell.value_or(false);
        // Keystrokes never start the chat line and prompt of the gate.
        EXPECT_TRUE(chatLines.empty());
        EXPECT_EQ(prompts.size(), 0);
    }
}

}  // namespace
