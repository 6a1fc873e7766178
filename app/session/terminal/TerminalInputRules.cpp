/*
 * Rewrites a text only when it is exactly one line feed; the platform name is compared
 * case-sensitively.
 */
#include "app/session/terminal/TerminalInputRules.h"

namespace app {

QString shellInputForPeer(const QString& text, const std::string& peerPlatform) {
    if (text == QLatin1String("\n") && peerPlatform == "windows") {
        return QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace app
