// Ends the event loop normally when a POSIX signal arrives, so that a program asked to stop
// (SIGTERM from a service manager, Ctrl+C in a terminal) winds down like one whose user quit:
// aboutToQuit is emitted, objects are torn down in order and the exit code is 0.
#pragma once

#include <vector>

namespace telmora {

// Installs the handlers; false (with nothing changed) when the pipe cannot be made. Safe to call
// again with more signals.
bool quitEventLoopOnSignals(const std::vector<int>& signalNumbers);

}  // namespace telmora
