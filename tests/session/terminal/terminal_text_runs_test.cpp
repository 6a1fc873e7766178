// Which cells the terminal view draws together: plain characters of one colour and weight, the
// blanks between them included; everything else alone.
#include <gtest/gtest.h>

#include "app/session/terminal/TerminalTextRuns.h"

namespace {

using app::TerminalCell;
using app::TerminalLine;
using app::TerminalTextRun;

constexpr QRgb kGrey = 0xffd4d4d4;
constexpr QRgb kRed = 0xffff0000;

// One cell per character of text; '_' is an empty cell, '#' a bold one ("#" itself),
// 'W' the left half of a wide character (U+4E2D) whose right half follows.
TerminalLine cells(const QString& text) {
    // Built cell by cell, so a position in the text and a column agree only up to the first 'W',
    // which adds two cells. In "aWb" the "b" is therefore in column 3.
    TerminalLine line;
    for (const QChar character : text) {
        TerminalCell cell;
        cell.foreground = kGrey;
        if (character == QLatin1Char('_')) {
            cell.character = 0;
        } else if (character == QLatin1Char('W')) {
            cell.character = U'\u4e2d';
            cell.width = 2;
            line.push_back(cell);
            // Starting from a fresh cell clears the character and the width of the left half; the
            // right half keeps only the colour. The push after the branches adds it.
            cell = TerminalCell{};
            cell.width = 0;
            cell.foreground = kGrey;
        } else {
            cell.character = character.unicode();
            cell.bold = character == QLatin1Char('#');
        }
        line.push_back(cell);
    }
    return line;
}

// Gives one colour for each cell, which is how the runs are told what to draw. The mask is read by
// column, not by character of the text, and cells past its end are grey, so an empty mask makes
// the line all grey.
std::vector<QRgb> colours(const TerminalLine& line, const QString& red = {}) {
    std::vector<QRgb> result;
    for (size_t index = 0; index < line.size(); ++index) {
        const bool isRed = int(index) < red.size() && red[qsizetype(index)] == QLatin1Char('r');
        result.push_back(isRed ? kRed : kGrey);
    }
    return result;
}

struct Expected {
    int column;
    QString text;
};

// The size assertion leaves only this helper, before an index could run past the shorter list; the
// caller goes on with its next case. It needs the helper to return void.
void expectRuns(const std::vector<TerminalTextRun>& runs, const std::vector<Expected>& expected,
                const char* name) {
    ASSERT_EQ(runs.size(), expected.size()) << name;
    for (size_t index = 0; index < runs.size(); ++index) {
        EXPECT_EQ(runs[index].column, expected[index].column) << name << " run " << index;
        EXPECT_EQ(runs[index].text, expected[index].text) << name << " run " << index;
    }
}

TEST(TerminalTextRunsTest, PlainCharactersOfOneLookAreOneRunWithTheBlanksBetween) {
    struct Case {
        const char* name;
        QString line;
        QString red;  // 'r' marks a cell drawn in red
        std::vector<Expected> runs;
    };
    // A run's column is that of its first visible character: "  ls -la  " starts at 2 and loses
    // the blanks at both ends but keeps the one inside. A wide character takes columns 1 and 2, so
    // the run after it starts at 3, while the narrow "é" moves the next one only to 2.
    const std::vector<Case> cases{
        {"one word", "ls", {}, {{0, "ls"}}},
        {"blanks inside join, around do not", "  ls -la  ", {}, {{2, "ls -la"}}},
        {"empty cells read as blanks", "a__b", {}, {{0, "a  b"}}},
        {"a colour change splits", "abcd", "..rr", {{0, "ab"}, {2, "cd"}}},
        {"the cursor's swapped colour splits", "abc", ".r.", {{0, "a"}, {1, "b"}, {2, "c"}}},
        {"bold splits", "a##b", {}, {{0, "a"}, {1, "##"}, {3, "b"}}},
        {"a wide character stands alone",
         "aWb",
         {},
         {{0, "a"}, {1, QStringLiteral("\u4e2d")}, {3, "b"}}},
        {"non-ASCII stands alone",
         QStringLiteral("x\u00e9y"),
         {},
         {{0, "x"}, {1, QStringLiteral("\u00e9")}, {2, "y"}}},
        {"a blank line has none", "    ", {}, {}},
    };
    for (const Case& c : cases) {
        const TerminalLine line = cells(c.line);
        // The last argument turns merging on; the next test covers it turned off.
        expectRuns(app::terminalTextRuns(line, colours(line, c.red), true), c.runs, c.name);
    }
}

TEST(TerminalTextRunsTest, WithoutMergingEveryCharacterIsARunOfItsOwn) {
    const TerminalLine line = cells("ab c");
    const auto runs = app::terminalTextRuns(line, colours(line), false);
    // The blank gets no run even here, so the columns go from 1 to 3. Runs must be placed by their
    // column and not by counting them.
    expectRuns(runs, {{0, "a"}, {1, "b"}, {3, "c"}}, "unmerged");
    for (const TerminalTextRun& run : runs) {
        EXPECT_EQ(run.foreground, kGrey);
        EXPECT_FALSE(run.bold);
    }
}

TEST(TerminalTextRunsTest, RunsCarryTheirCellsColourAndWeight) {
    const TerminalLine line = cells("a#");
    // The mask covers the first cell only. That cell's own foreground is grey, so a red run shows
    // that the colour comes from the list passed in and not from the cell.
    const auto runs = app::terminalTextRuns(line, colours(line, "r"), true);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].foreground, kRed);
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[1].foreground, kGrey);
    EXPECT_TRUE(runs[1].bold);
}

}  // namespace
