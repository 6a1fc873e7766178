// When the terminal view draws the terminal's new content. A frame costs the UI thread the
// painting of every cell and the upload of the picture, and output can change the terminal
// thousands of times a second: while it streams in, frames are spaced out so that the thread
// keeps up with the output; a change after a quiet spell (a typed key's echo) is drawn at once.
#pragma once

#include <QtGlobal>

namespace app {

// The least time between two repaints for new content.
inline constexpr int kMinRepaintIntervalMs = 40;

// How long to wait before repainting new content, sinceLastRepaintMs after the last repaint
// (negative: there was none): 0 for at once.
int repaintDelayMs(qint64 sinceLastRepaintMs, int minIntervalMs = kMinRepaintIntervalMs);

}  // namespace app
