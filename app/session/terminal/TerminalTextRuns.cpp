/*
 * Walks the line once from left to right. Blanks are held back until a later character shows that
 * they lie inside a run, so trailing ones are dropped. Each run carries its own start column, so a
 * gap between runs needs no text.
 */
#include "app/session/terminal/TerminalTextRuns.h"

namespace app {

namespace {

bool isPlain(const TerminalCell& cell) {
    return cell.width == 1 && cell.character > U' ' && cell.character < 0x7f;
}

bool isBlank(const TerminalCell& cell) {
    return cell.width == 1 && (cell.character == 0 || cell.character == U' ');
}

}  // namespace

std::vector<TerminalTextRun> terminalTextRuns(const TerminalLine& cells,
                                              const std::vector<QRgb>& foregrounds,
                                              bool mergePlain) {
    std::vector<TerminalTextRun> runs;
    // The blanks seen since the open run's last character: they join it only when another
    // character of the run follows.
    int pendingBlanks = 0;
    bool open = false;
    const auto close = [&] {
        open = false;
        pendingBlanks = 0;
    };
    for (size_t index = 0; index < cells.size(); ++index) {
        const TerminalCell& cell = cells[index];
        const int column = int(index);
        // A colour list shorter than the line is allowed: the cells past its end keep their own
        // colour.
        const QRgb foreground = index < foregrounds.size() ? foregrounds[index] : cell.foreground;
        if (cell.width == 0) {
            continue;  // the right half of a wide character
        }
        if (isBlank(cell)) {
            // "a", two blanks and "b" of one colour and weight give one run of four characters at
            // the column of "a". Blanks before a run are not counted.
            if (open) {
                ++pendingBlanks;
            }
            continue;
        }
        const bool plain = mergePlain && isPlain(cell);
        if (plain && open && runs.back().foreground == foreground &&
            runs.back().bold == cell.bold) {
            runs.back().text += QString(pendingBlanks, QLatin1Char(' '));
            runs.back().text += QChar(char16_t(cell.character));
            pendingBlanks = 0;
            continue;
        }
        close();
        runs.push_back(TerminalTextRun{column, cell.text(), foreground, cell.bold});
        // A run opened by a character that is not plain, or with merging off, takes no more
        // characters.
        open = plain;
    }
    return runs;
}

}  // namespace app
