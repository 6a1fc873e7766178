/*
 * Reads the terminal's cells and lines without changing them, so both checks can run on every
 * contentChanged.
 */
#include "bench/shell/terminal_probe.h"

#include "app/session/terminal/TerminalModel.h"

namespace shellbench {

bool echoShown(const app::TerminalModel& terminal, QPoint cursorBefore, char32_t character) {
    return terminal.cursor() != cursorBefore &&
           terminal.cell(cursorBefore.y(), cursorBefore.x()).character == character;
}

bool markerNearCursor(const app::TerminalModel& terminal, const QString& marker) {
    const int cursorLine = terminal.scrollbackSize() + terminal.cursor().y();
    for (const int line : {cursorLine, cursorLine - 1}) {
        if (terminal.lineText(line) == marker) {
            return true;
        }
    }
    return false;
}

}  // namespace shellbench
