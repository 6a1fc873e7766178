// Asks the connected host, from the controller's control panel, to send its screen at a frame
// rate, and waits until the controller shows it.
#pragma once

#include <QString>

namespace e2e {
class SessionPair;
}

namespace bench {

// True once the controller is receiving the host's screen; false after saying why on stderr.
bool requestRemoteScreen(e2e::SessionPair& pair, const QString& videoSize, int fps);

}  // namespace bench
