// Which cells of a terminal line the view draws with one text call. Drawing cell by cell costs a
// text layout per cell, thousands per frame on a large terminal; a run of plain characters is
// laid out once. A run only holds characters that the font advances by exactly one cell, so its
// glyphs land where cell-by-cell drawing would put them.
#pragma once

#include <QRgb>
#include <QString>
#include <vector>

#include "app/session/terminal/TerminalModel.h"

namespace app {

struct TerminalTextRun {
    int column = 0;  // where the run's first character is drawn
    QString text;
    QRgb foreground = 0;
    bool bold = false;
};

// The text of one line as runs, left to right. foregrounds holds the colour each cell is drawn
// in (the view swaps it for the cursor and the selection), one per cell. With mergePlain,
// printable ASCII characters of one colour and weight side by side form one run, the blanks
// between them included; otherwise, and for every other character (wide, non-ASCII), a run is
// one character. Blanks and the right halves of wide characters start no run.
std::vector<TerminalTextRun> terminalTextRuns(const TerminalLine& cells,
                                              const std::vector<QRgb>& foregrounds,
                                              bool mergePlain);

}  // namespace app
