// What the benchmark looks for in the controller's terminal: a typed key's echo, and the line
// the burst's command prints when it is done.
#pragma once

#include <QPoint>
#include <QString>

namespace app {
class TerminalModel;
}

namespace shellbench {

// Whether the character typed with the cursor at cursorBefore (column, row) is on the screen
// there, with the cursor gone on from it.
bool echoShown(const app::TerminalModel& terminal, QPoint cursorBefore, char32_t character);

// Whether the cursor's row or the row above it reads exactly marker (trailing blanks aside):
// once a command has printed its last line, the cursor is on that line or, after the prompt,
// on the next.
bool markerNearCursor(const app::TerminalModel& terminal, const QString& marker);

}  // namespace shellbench
