// What the controlling side's terminal sends to the host's shell.
#pragma once

#include <QString>
#include <string>

namespace app {

// A lone line feed becomes carriage return + line feed for a Windows host, whose console waits
// for both; any other text, a line feed inside a longer text included, goes as it is.
QString shellInputForPeer(const QString& text, const std::string& peerPlatform);

}  // namespace app
