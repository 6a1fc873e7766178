// Where the signalling client connects: the WebSocket URL, the TURN credential URL (both on the
// signalling server) and the TLS configuration both use.
#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QUrl>

namespace app {

struct AppSettings;

struct SignallingEndpoints {
    QUrl webSocketUrl;
    QUrl turnUrl;
    QSslConfiguration tls;
    // The peer connections' "iceTransportPolicy": "all", or "relay" to go through TURN only.
    QString iceTransportPolicy = QStringLiteral("all");

    // wss://host:port/ws and https://host:port/api/turn?service=turn&username=telmora-remote;
    // the TLS configuration trusts the system's CAs plus the settings' extra CA, if any.
    static SignallingEndpoints fromSettings(const AppSettings& settings);
};

}  // namespace app
