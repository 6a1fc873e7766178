// The controlling side's shell part: input reaches the host only once the shell was asked for,
// the newline rule follows the peer, the host's output is drawn, and the secondary tap copies a
// selection or pastes the clipboard.
#include <gtest/gtest.h>

#include "app/session/terminal/SessionTerminal.h"

namespace {

using app::Json;
using app::SessionTerminal;

// The links are lambdas over this fixture, so a test can change platform or clipboard after
// construction and the part sees the new value the next time it asks. They hold the fixture's
// address, so a copied fixture would still read and record through the original.
struct Fixture {
    std::vector<Json> sent;
    std::string platform = "linux";
    QString clipboard;
    QStringList copied;
    // Declared last because its callbacks use the members above: they are built before it and
    // destroyed after it.
    SessionTerminal part{app::SessionTerminalLinks{
        .sendShellInput = [this](const Json& data) { sent.push_back(data); },
        .peerPlatform = [this] { return platform; },
        .clipboard = {.text = [this] { return clipboard; },
                      .setText = [this](const QString& text) { copied << text; }},
    }};

    // Both at() and get() throw on a message without a string under "shell", so input sent in
    // another shape fails the test instead of being skipped.
    std::vector<std::string> sentTexts() const {
        std::vector<std::string> texts;
        for (const Json& data : sent) {
            texts.push_back(data.at("shell").get<std::string>());
        }
        return texts;
    }
};

TEST(SessionTerminal, TypingReachesTheHostOnlyOnceTheShellWasAskedFor) {
    Fixture f;
    f.part.terminal()->sendKey(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    EXPECT_TRUE(f.sent.empty());

    f.part.attachTerminalInput();
    // Asking again (the menu entry chosen twice) must not send each key twice.
    f.part.attachTerminalInput();
    f.part.terminal()->sendKey(Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
    f.part.terminal()->sendKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The "l" typed before the request must not have been kept and sent later, or there would be
    // three messages. The assertion also guards the indexing below.
    ASSERT_EQ(f.sent.size(), 2u);
    EXPECT_EQ(f.sent[0], (Json{{"shell", "s"}}));
    EXPECT_EQ(f.sent[1], (Json{{"shell", "\r"}}));
}

TEST(SessionTerminal, TheNewlineRuleFollowsThePeersPlatform) {
    Fixture f;
    f.part.attachTerminalInput();
    f.platform = "windows";
    // The platform changes after the input was attached, so it has to be read at each send. The
    // lone "\n" becomes "\r\n" for Windows, the pasted lines keep their plain "\n", and back on
    // Linux the lone "\n" stays as it is.
    f.part.sendTerminalInput(QStringLiteral("\n"));
    f.part.terminal()->paste(QStringLiteral("dir\ncls\n"));
    f.platform = "linux";
    f.part.sendTerminalInput(QStringLiteral("\n"));
    EXPECT_EQ(f.sentTexts(), (std::vector<std::string>{"\r\n", "dir\ncls\n", "\n"}));
}

TEST(SessionTerminal, TheHostsOutputIsDrawnAndAnythingElseDropped) {
    Fixture f;
    f.part.receiveOutput(Json{{"info", "$ ls\r\n"}});
    // A number under "info", an object without "info" and a bare string: none may throw or draw.
    // "file" then lands on row 1, right after the line break of the first output.
    f.part.receiveOutput(Json{{"info", 5}});
    f.part.receiveOutput(Json{{"text", "x"}});
    f.part.receiveOutput(Json("y"));
    f.part.receiveOutput(Json{{"info", "file"}});
    EXPECT_EQ(f.part.terminal()->lineText(0), QStringLiteral("$ ls"));
    EXPECT_EQ(f.part.terminal()->lineText(1), QStringLiteral("file"));
    EXPECT_TRUE(f.sent.empty());
}

TEST(SessionTerminal, SecondaryTapCopiesASelectionAndSendsNothing) {
    Fixture f;
    f.part.attachTerminalInput();
    f.part.receiveOutput(Json{{"info", "first line\r\nsecond line"}});
    app::TerminalController& controller = *f.part.terminalController();
    // From "line" on the first row to "second" on the next, chosen backwards.
    controller.select(QPoint(5, 1), QPoint(6, 0));
    // Arguments are column, then row. The backwards choice is put in reading order: column 6 of
    // row 0 ("line" starts there) to column 5 of row 1, both ends included, so columns 5 and 6
    // just outside are not selected.
    EXPECT_TRUE(controller.isSelected(6, 0));
    EXPECT_FALSE(controller.isSelected(5, 0));
    EXPECT_TRUE(controller.isSelected(0, 1));
    EXPECT_FALSE(controller.isSelected(6, 1));
    // Filled so that a tap which copied and also pasted would show up in the sent messages.
    f.clipboard = QStringLiteral("not pasted");

    controller.secondaryTap();
    EXPECT_EQ(f.copied, QStringList{QStringLiteral("line\nsecond")});
    EXPECT_FALSE(controller.hasSelection());
    EXPECT_TRUE(f.sent.empty());
}

TEST(SessionTerminal, SecondaryTapWithoutASelectionPastesTheClipboard) {
    Fixture f;
    f.part.attachTerminalInput();
    // With neither a selection nor clipboard text, the tap must not send even an empty message.
    f.part.terminalController()->secondaryTap();
    EXPECT_TRUE(f.sent.empty());

    f.clipboard = QStringLiteral("echo one\necho two\n");
    f.part.terminalController()->secondaryTap();
    // Both lines go out as one message with their newlines untouched.
    EXPECT_EQ(f.sentTexts(), (std::vector<std::string>{"echo one\necho two\n"}));
    EXPECT_TRUE(f.copied.isEmpty());
}

}  // namespace
