#include "app/session/signalling/SignallingEndpoints.h"

#include <QSslCertificate>
#include <QUrlQuery>

#include "app/core/logging/AppLog.h"
#include "app/core/settings/AppSettings.h"

namespace app {

SignallingEndpoints SignallingEndpoints::fromSettings(const AppSettings& settings) {
    SignallingEndpoints endpoints;
    endpoints.webSocketUrl.setScheme(QStringLiteral("wss"));
    endpoints.webSocketUrl.setHost(settings.signalHost);
    endpoints.webSocketUrl.setPort(settings.signalPort);
    endpoints.webSocketUrl.setPath(QStringLiteral("/ws"));

    endpoints.turnUrl.setScheme(QStringLiteral("https"));
    endpoints.turnUrl.setHost(settings.signalHost);
    endpoints.turnUrl.setPort(settings.signalPort);
    endpoints.turnUrl.setPath(QStringLiteral("/api/turn"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("service"), QStringLiteral("turn"));
    query.addQueryItem(QStringLiteral("username"), QStringLiteral("telmora-remote"));
    endpoints.turnUrl.setQuery(query);
    endpoints.iceTransportPolicy = settings.iceTransportPolicy;

    endpoints.tls = QSslConfiguration::defaultConfiguration();
    if (!settings.trustedCaFile.isEmpty()) {
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromPath(settings.trustedCaFile);
        if (certificates.isEmpty()) {
            AppLog::logger().error("no certificate in the trusted CA file {}",
                                   settings.trustedCaFile.toStdString());
        }
        endpoints.tls.addCaCertificates(certificates);
    }
    return endpoints;
}

}  // namespace app
