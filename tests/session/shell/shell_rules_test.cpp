// Which shell the host runs, and how its output bytes become text.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <vector>

#include "app/session/shell/ShellRules.h"
#include "app/session/shell/Utf8StreamDecoder.h"

namespace {

// Checks with tables of cases the pure rules behind a host shell: the program chosen, the
// environment handed to it and the decoding of its output. The first two are plain functions,
// called once per case with no state between calls. The decoder keeps the bytes of an unfinished
// character from one call to the next, so its cases are sequences of pieces fed to one object in
// order. Every case carries its own label into the failure message.
TEST(ShellRules, ShellFollowsPlatformAndShellVariable) {
    struct Case {
        const char* platform;
        std::optional<QString> shellVariable;
        const char* expected;
    };
    // The variable counts only for linux and macos, and there an unset or empty one gives bash.
    // Platform names match by exact case, so "Linux" with /bin/zsh set still ends at sh.
    const Case cases[] = {
        {"linux", QStringLiteral("/usr/bin/zsh"), "/usr/bin/zsh"},
        {"linux", std::nullopt, "bash"},
        {"linux", QString(), "bash"},
        {"macos", QStringLiteral("/bin/zsh"), "/bin/zsh"},
        {"macos", std::nullopt, "bash"},
        {"windows", QStringLiteral("/bin/zsh"), "cmd.exe"},
        {"windows", std::nullopt, "cmd.exe"},
        {"android", QStringLiteral("/system/bin/mksh"), "sh"},
        {"android", std::nullopt, "sh"},
        {"ios", std::nullopt, "sh"},
        {"", QStringLiteral("/bin/bash"), "sh"},
        {"Linux", QStringLiteral("/bin/zsh"), "sh"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::chooseShell(c.platform, c.shellVariable).toStdString(), c.expected)
            << c.platform << " / "
            << c.shellVariable.value_or(QStringLiteral("<unset>")).toStdString();
    }
}

// Lists are compared whole, so order counts too: from TERM=linux, PATH=/usr/bin the old entry
// goes, PATH stays and the new TERM comes last. Only an entry beginning with exactly "TERM=" is
// replaced, which is why A=TERM=linux survives.
TEST(ShellRules, ShellEnvironmentKeepsTheAppsAndNamesTheDrawingTerminal) {
    struct Case {
        const char* name;
        QList<QByteArray> app;
        QList<QByteArray> expected;
    };
    const Case cases[] = {
        {"started from a desktop: no TERM",
         {"HOME=/home/a", "LANG=zh_CN.UTF-8"},
         {"HOME=/home/a", "LANG=zh_CN.UTF-8", "TERM=xterm-256color"}},
        {"started from a console: its TERM is not the one that draws",
         {"TERM=linux", "PATH=/usr/bin"},
         {"PATH=/usr/bin", "TERM=xterm-256color"}},
        {"an empty TERM", {"TERM=", "A=1"}, {"A=1", "TERM=xterm-256color"}},
        {"names that only begin like it stay",
         {"TERMINAL=kitty", "XTERM=1", "TERM_PROGRAM=x", "A=TERM=linux"},
         {"TERMINAL=kitty", "XTERM=1", "TERM_PROGRAM=x", "A=TERM=linux", "TERM=xterm-256color"}},
        {"nothing at all", {}, {"TERM=xterm-256color"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::shellEnvironment(c.app), c.expected) << c.name;
    }
}

// Each piece is fed in turn; what each piece yields and what the whole yields are checked.
TEST(Utf8StreamDecoder, CharactersSplitAcrossPiecesComeOutWholeAndBadBytesBecomeReplacements) {
    const QString r = QString(QChar(0xFFFD));
    struct Case {
        const char* name;
        std::vector<QByteArray> pieces;
        // One entry per piece; an empty one means the bytes are held until a later piece completes
        // or breaks the character.
        std::vector<QString> yields;
    };
    // Literals are split after some escapes because a hex escape would swallow a following b or e
    // as another digit. The NUL case passes its length, 5 + 2 + 2 + 2 = 11, since a plain C string
    // would end at the NUL.
    const Case cases[] = {
        {"ascii", {"ls -l\r\n"}, {QStringLiteral("ls -l\r\n")}},
        {"two-byte split 1|1", {"a\xC3", "\xA9z"}, {QStringLiteral("a"), QStringLiteral("éz")}},
        {"three-byte split 1|2", {"\xE4", "\xB8\xAD"}, {QString(), QStringLiteral("中")}},
        {"three-byte split 2|1",
         {"x\xE4\xB8", "\xAD"},
         {QStringLiteral("x"), QStringLiteral("中")}},
        {"three-byte split 1|1|1",
         {"\xE4", "\xB8", "\xAD!"},
         {QString(), QString(), QStringLiteral("中!")}},
        {"four-byte split 1|3", {"\xF0", "\x9F\x98\x80"}, {QString(), QStringLiteral("😀")}},
        {"four-byte split 3|1", {"\xF0\x9F\x98", "\x80"}, {QString(), QStringLiteral("😀")}},
        {"four-byte split 2|2 then more",
         {"\xF0\x9F", "\x98\x80ok"},
         {QString(), QStringLiteral("😀ok")}},
        {"lone continuation byte",
         {"a\x80"
          "b"},
         {QStringLiteral("a") + r + QStringLiteral("b")}},
        {"invalid byte then the stream goes on",
         {"\xFF", "still here"},
         {r, QStringLiteral("still here")}},
        {"cut-off character followed by ascii",
         {"\xE4\xB8", "A"},
         {QString(), r + QStringLiteral("A")}},
        {"overlong encoding", {"\xC0\xAF."}, {r + r + QStringLiteral(".")}},
        {"byte-order mark is kept", {"\xEF\xBB\xBFhi"}, {QString(QChar(0xFEFF)) + "hi"}},
        {"ascii runs between characters, NUL kept",
         {QByteArray("ab\0cd\xC3\xA9"
                     "ef\xE4\xB8",
                     11),
          "\xAD"
          "gh\x80"},
         {QStringLiteral("ab") + QChar(0) + QStringLiteral("cdéef"), QStringLiteral("中gh") + r}},
    };
    for (const Case& c : cases) {
        // A new decoder for each case keeps held bytes of one case out of the next.
        app::Utf8StreamDecoder decoder;
        // Must stop the test on a mismatch, as the loop indexes yields by the piece number.
        ASSERT_EQ(c.pieces.size(), c.yields.size()) << c.name;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(decoder.decode(c.pieces[i]).toStdString(), c.yields[i].toStdString())
                << c.name << ", piece " << i;
        }
    }
}

}  // namespace
