// The shell benchmark's readings: the longest time without a frame, the size of the burst's
// output on a terminal, and what it looks for in the controller's terminal.
#include <gtest/gtest.h>

#include "app/session/terminal/TerminalModel.h"
#include "bench/shell/shell_rules.h"
#include "bench/shell/terminal_probe.h"

namespace {

using shellbench::base64TerminalBytes;
using shellbench::echoShown;
using shellbench::longestGapMs;
using shellbench::markerNearCursor;

// Frame times are in nanoseconds, while the gap comes back in milliseconds.
constexpr int64_t kMs = 1000000;

// With frames at 100, 130 and 400 ms in a span of 0 to 450, the gaps are 100, 30, 270 and 50, so
// the answer is 270.
TEST(ShellBenchRulesTest, LongestGapCountsTheSpansEndsAndIgnoresFramesOutsideIt) {
    struct Case {
        const char* name;
        std::vector<int64_t> frames;
        int64_t from;
        int64_t to;
        double expectedMs;
    };
    const std::vector<Case> cases{
        {"no frame at all: the whole span", {}, 0, 500 * kMs, 500},
        {"frames split the span", {100 * kMs, 130 * kMs, 400 * kMs}, 0, 450 * kMs, 270},
        {"the start counts as a frame", {300 * kMs, 310 * kMs}, 0, 320 * kMs, 300},
        {"the end counts as a frame", {10 * kMs, 20 * kMs}, 0, 200 * kMs, 180},
        {"frames before and after are ignored",
         {-50 * kMs, 40 * kMs, 60 * kMs, 900 * kMs},
         0,
         100 * kMs,
         40},
        {"any order", {400 * kMs, 100 * kMs, 250 * kMs}, 0, 500 * kMs, 150},
        {"an empty span", {10 * kMs}, 100 * kMs, 100 * kMs, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(longestGapMs(c.frames, c.from, c.to), c.expectedMs) << c.name;
    }
}

// 57 input bytes fill a line of 76 characters, 78 with its line end. One byte more starts a second
// line of 4 + 2, which makes 84.
TEST(ShellBenchRulesTest, Base64OutputOnATerminal) {
    // Checked against coreutils' base64 (characters and lines), with CR LF per line.
    const std::vector<std::pair<int64_t, int64_t>> cases{
        {0, 0}, {1, 6}, {3, 6}, {56, 78}, {57, 78}, {58, 84}, {114, 156}, {20LL << 20, 28697872},
    };
    for (const auto& [input, terminalBytes] : cases) {
        EXPECT_EQ(base64TerminalBytes(input), terminalBytes) << input << " bytes";
    }
}

// The prompt leaves the cursor in column 2, where the echo is expected. Both the character there
// and a cursor beyond it are required.
TEST(ShellBenchProbeTest, AnEchoIsTheTypedCharacterWhereTheCursorWasWithTheCursorPast) {
    app::TerminalModel terminal(80, 24);
    terminal.write(QByteArray("$ "));
    const QPoint before = terminal.cursor();
    EXPECT_FALSE(echoShown(terminal, before, U'a')) << "nothing typed yet";

    terminal.write(QByteArray("b"));
    EXPECT_FALSE(echoShown(terminal, before, U'a')) << "another character";

    // Steps back, writes the right character over the b and steps back again, so only the cursor's
    // position is wrong.
    terminal.write(QByteArray("\ba\b"));
    EXPECT_FALSE(echoShown(terminal, before, U'a')) << "the cursor is back on it";

    terminal.write(QByteArray("a"));
    EXPECT_TRUE(echoShown(terminal, before, U'a'));
}

// The typed command holds DONE$((6*7)) and only the shell's output holds DONE42, so the echoed
// command line is not taken for the result. The marker must also be the whole line.
TEST(ShellBenchProbeTest, TheMarkerCountsOnTheCursorsLineOrTheOneAbove) {
    struct Case {
        const char* name;
        QByteArray output;
        bool found;
    };
    const std::vector<Case> cases{
        {"marker, then the prompt", "x\r\nDONE42\r\n$ ", true},
        {"marker, no prompt yet", "x\r\nDONE42", true},
        {"only the command line", "$ echo DONE$((6*7))\r\n", false},
        {"more on the marker's line", "DONE42x\r\n$ ", false},
        {"two lines up", "DONE42\r\n\r\n$ ", false},
    };
    for (const Case& c : cases) {
        app::TerminalModel terminal(80, 24);
        terminal.write(c.output);
        EXPECT_EQ(markerNearCursor(terminal, QStringLiteral("DONE42")), c.found) << c.name;
    }

    // The cursor on the screen's top row, the line above it in the scroll-back.
    app::TerminalModel twoRows(80, 2);
    // Three lines on two rows push the marker into the scroll-back; the escape sequence then moves
    // the cursor up from the prompt to the x.
    twoRows.write(QByteArray("DONE42\r\nx\r\n$ \x1b[A"));
    // These two checks confirm that layout first; otherwise the marker could be found on the
    // visible screen and the scroll-back would go untested.
    ASSERT_EQ(twoRows.scrollbackSize(), 1);
    ASSERT_EQ(twoRows.cursor().y(), 0);
    EXPECT_TRUE(markerNearCursor(twoRows, QStringLiteral("DONE42")));
}

}  // namespace
