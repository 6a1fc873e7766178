/*
 * Spaces repaints by the minimum interval: 10 ms into 16 leaves 6 to wait, while a negative
 * elapsed time means at once.
 */
#include "app/session/terminal/TerminalRepaintRules.h"

#include <algorithm>

namespace app {

int repaintDelayMs(qint64 sinceLastRepaintMs, int minIntervalMs) {
    if (sinceLastRepaintMs < 0 || sinceLastRepaintMs >= minIntervalMs) {
        return 0;
    }
    return int(std::max<qint64>(1, minIntervalMs - sinceLastRepaintMs));
}

}  // namespace app
