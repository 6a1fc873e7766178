/*
 * Checks that an address is an absolute web address and then asks the URL launcher plug-in, over
 * its channel, to open it. Both public checks share one helper and differ only in whether plain
 * "http" passes. The coroutine runs the wider check first, so a rejected address never reaches the
 * channel.
 */
#include "app/core/platform/OpenWebAddress.h"

#include <QUrl>
#include <QVariantMap>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/ChannelCall.h"
#include "plugins/url_launcher/url_launcher_plugin.h"

namespace app {

namespace {

bool hasSchemeAndHost(const QString& address, bool secureOnly) {
    // StrictMode makes QUrl reject malformed input instead of repairing it. The host test then
    // drops addresses that parse but name no server, such as a bare word or a mail address.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (!secureOnly && scheme == QLatin1String("http"));
}

}  // namespace

bool isWebAddress(const QString& address) {
    return hasSchemeAndHost(address, false);
}

bool isSecureWebAddress(const QString& address) {
    return hasSchemeAndHost(address, true);
}

// The address is taken by value because it is still needed for the log after the coroutine has
// been suspended; a reference could dangle by then.
QCoro::Task<bool> openWebAddress(telmora::Messenger* messenger, QString address) {
    if (!isWebAddress(address)) {
        AppLog::logger().warn("not a web address, not opened: {}", address.toStdString());
        co_return false;
    }
    const QString channel = QStringLiteral(kUrlLauncherChannel);
    const QString method = QStringLiteral("launch");
    const QVariant arguments =
        QVariantMap{{QStringLiteral("url"), QUrl(address).toString(QUrl::FullyEncoded)}};
    const telmora::MethodResult answer =
        co_await callChannel(messenger, channel, method, arguments);
    // The value is read only after ok() holds, and a successful call that answers false still
    // counts as not opened.
    const bool launched = answer.ok() && answer.value().toBool();
    if (!launched) {
        AppLog::logger().warn("{} was not opened {}", address.toStdString(),
                              answer.error().code.toStdString());
    }
    co_return launched;
}

}  // namespace app
