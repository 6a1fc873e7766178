/*
 * Decides whether a URL may go to the opener and in what form, without starting anything. The
 * checks run from the opener through the strict parse to the rules of the scheme, and the first
 * that fails yields no command.
 */
#include "plugins/url_launcher/url_launch_command.h"

#include <QUrl>

namespace urllauncher {

std::optional<LaunchCommand> launchCommandFor(const QString& url, const QString& opener) {
    if (opener.isEmpty()) {
        return std::nullopt;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative()) {
        return std::nullopt;
    }
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        // Only a path on this device: a host part would name another machine's share.
        if (!parsed.isLocalFile() || !parsed.host().isEmpty() || parsed.path().isEmpty()) {
            return std::nullopt;
        }
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (parsed.host().isEmpty()) {
            return std::nullopt;
        }
    } else if (scheme != QLatin1String("mailto")) {
        return std::nullopt;
    }
    // Full encoding leaves only ASCII (a space becomes %20), so the Latin-1 conversion loses
    // nothing.
    const QString encoded = QString::fromLatin1(parsed.toEncoded(QUrl::FullyEncoded));
    if (encoded.isEmpty() || encoded.startsWith(u'-')) {
        return std::nullopt;
    }
    return LaunchCommand{opener, {encoded}};
}

}  // namespace urllauncher
