// The signalling server: WebSocket connections on "/ws" over TLS on their own port, relaying the
// devices' set-up messages by the rules of SignalRelay and sending "keepalive" to every bound
// connection at a fixed interval. A request on the same port that is not a WebSocket upgrade is
// served as plain HTTPS by the account server's handler (the app asks for TURN credentials on
// the signalling port).
//
// For tests it records every received frame, counts the connections, and can fall silent, drop
// every connection or send a raw frame to a device.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTimer>
#include <QWebSocketServer>
#include <chrono>

#include "devserver/HttpConnection.h"
#include "devserver/Json.h"
#include "devserver/LogSink.h"
#include "devserver/SignalRelay.h"

class QWebSocket;

namespace devserver {

class SignalServer : public QObject {
    Q_OBJECT
public:
    SignalServer(LogSink log, HttpHandler httpHandler, std::chrono::milliseconds keepaliveInterval,
                 QObject* parent = nullptr);
    ~SignalServer() override;

    // Starts listening; port 0 picks a free port. On failure returns false and sets *error.
    bool listen(const QHostAddress& address, quint16 port, const QSslConfiguration& tls,
                QString* error);
    quint16 port() const { return m_listener.serverPort(); }

    // Every frame received so far, in order: {"seq", "from" (the sender's device ID after the
    // frame was handled, null when unbound), "type" (null when unreadable), "text", "data" (the
    // message's data object, null when unreadable), "result" ("bound", "relayed" or "refused"),
    // "target"?, "reason"?}.
    const Json& receivedMessages() const { return m_received; }
    void clearReceivedMessages() { m_received = Json::array(); }

    // {"open": open WebSocket connections, "unbound": those without a device, "bound":
    // {device ID: {"peer": "address:port"}}}.
    Json connectionsJson() const;
    int openConnections() const { return static_cast<int>(m_sockets.size()); }

    // While silent the server sends nothing: no relaying, no answers, no keepalive. Frames are
    // still received, recorded and bind their devices; what would have been sent is dropped.
    void setSilent(bool silent) { m_silent = silent; }
    bool isSilent() const { return m_silent; }

    // Closes every WebSocket connection (close code 1001).
    void dropAll();

    // Sends text as one text frame to the device's connection, silent or not; false when the
    // device has no connection.
    bool inject(const QString& deviceId, const QString& text);

private:
    void acceptPending();
    void routeByRequestHead(QSslSocket* socket);
    void adoptWebSockets();
    void received(SignalRelay::ConnectionId id, const QString& text);
    void closed(SignalRelay::ConnectionId id);
    void sendKeepalive();
    void carryOut(const SignalRelay::Outcome& outcome);
    void record(SignalRelay::ConnectionId sender, const QString& text,
                const SignalRelay::Outcome& outcome);
    QString peerOf(SignalRelay::ConnectionId id) const;

    LogSink m_log;
    HttpHandler m_httpHandler;
    QSslServer m_listener;
    QWebSocketServer m_webSockets;
    QSet<QSslSocket*> m_undecided;  // accepted, first request head not yet complete
    QHash<SignalRelay::ConnectionId, QWebSocket*> m_sockets;
    SignalRelay::ConnectionId m_nextId = 1;
    SignalRelay m_relay;
    QTimer m_keepalive;
    bool m_silent = false;
    Json m_received = Json::array();
    qint64 m_nextSeq = 1;
};

}  // namespace devserver
