/*
 * Accepts TLS connections on one port and decides by the first request head whether each becomes a
 * WebSocket or goes to the HTTP handler. A socket waits in m_undecided until routeByRequestHead
 * has seen a complete head; upgrades for "/ws" pass through m_webSockets to adoptWebSockets, which
 * files them in m_sockets under a fresh ID. Each text frame goes to SignalRelay, whose Outcome is
 * recorded, logged and then carried out, so the rules stay in the relay and the socket work here.
 * m_silent holds back deliveries while receiving, recording and closing go on.
 */
#include "devserver/SignalServer.h"

#include <QDateTime>
#include <QPointer>
#include <QTime>
#include <QWebSocket>

#include "devserver/ApiPath.h"
#include "devserver/RequestHead.h"
#include "devserver/SignalMessage.h"

namespace devserver {

namespace {

// A request head longer than this is not a WebSocket upgrade from any client we serve.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;
// How long an accepted connection may take to send its first request head.
constexpr int kHeadTimeoutMs = 10000;

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

QString stamp() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz "));
}

}  // namespace

SignalServer::SignalServer(LogSink log, HttpHandler httpHandler,
                           std::chrono::milliseconds keepaliveInterval, QObject* parent)
    : QObject(parent),
      m_log(std::move(log)),
      m_httpHandler(std::move(httpHandler)),
      m_webSockets(QStringLiteral("devserver"), QWebSocketServer::SecureMode) {
    // Sockets become pending only once their TLS handshake has succeeded: a client that refuses
    // the certificate never gets a WebSocket.
    connect(&m_listener, &QTcpServer::pendingConnectionAvailable, this,
            &SignalServer::acceptPending);
    // m_webSockets never listens itself: routeByRequestHead hands it sockets, and this signal
    // reports those whose upgrade has succeeded.
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &SignalServer::adoptWebSockets);
    m_keepalive.setInterval(keepaliveInterval);
    connect(&m_keepalive, &QTimer::timeout, this, &SignalServer::sendKeepalive);
}

SignalServer::~SignalServer() {
    // Sockets closing from here on must not call back into a half-destroyed server.
    m_listener.close();
    m_keepalive.stop();
    for (QSslSocket* socket : std::as_const(m_undecided)) {
        socket->disconnect(this);
        delete socket;
    }
    // Each socket is disconnected from this server first: abort may emit disconnected, and
    // closed() would then remove entries from m_sockets while this loop walks it.
    for (QWebSocket* socket : std::as_const(m_sockets)) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

bool SignalServer::listen(const QHostAddress& address, quint16 port, const QSslConfiguration& tls,
                          QString* error) {
    m_listener.setSslConfiguration(tls);
    m_webSockets.setSslConfiguration(tls);
    if (!m_listener.listen(address, port)) {
        *error = QStringLiteral("signalling port: %1").arg(m_listener.errorString());
        return false;
    }
    // An interval of 0 means no keepalive; a QTimer started with 0 would fire on every pass of the
    // event loop.
    if (m_keepalive.interval() > 0) {
        m_keepalive.start();
    }
    return true;
}

void SignalServer::acceptPending() {
    while (QTcpSocket* accepted = m_listener.nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(accepted);
        if (socket == nullptr) {
            accepted->deleteLater();
            continue;
        }
        m_undecided.insert(socket);
        connect(socket, &QSslSocket::readyRead, this,
                [this, socket] { routeByRequestHead(socket); });
        // Applies only while the socket is undecided. routeByRequestHead removes this connection
        // when it hands the socket on, so that this server no longer deletes it.
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            if (m_undecided.remove(socket)) {
                socket->deleteLater();
            }
        });
        // The socket is the timer's context, so the timeout lapses if the socket is destroyed
        // first. abort leads to the disconnected handler above, which removes and deletes the
        // socket.
        QTimer::singleShot(kHeadTimeoutMs, socket, [this, socket] {
            if (m_undecided.contains(socket)) {
                socket->abort();
            }
        });
        // Bytes may have arrived together with the end of the handshake.
        QMetaObject::invokeMethod(
            socket, [this, socket] { routeByRequestHead(socket); }, Qt::QueuedConnection);
    }
}

// Runs on each readyRead and once from the queued call in acceptPending, so it may find the socket
// already decided and must then leave it alone.
void SignalServer::routeByRequestHead(QSslSocket* socket) {
    if (!m_undecided.contains(socket)) {
        return;
    }
    // Peeked, not read: whoever serves the connection reads the request from its start.
    const QByteArray received = socket->peek(kMaxHeadBytes + 4);
    const RequestHead head = readRequestHead(received);
    if (!head.complete) {
        // An incomplete head of 16384 bytes may still grow; at 16385 it is refused. Peeking 4
        // bytes past the limit is what lets this test see the excess.
        if (received.size() > kMaxHeadBytes) {
            m_log(stamp() + QStringLiteral("signal connection refused: request head too long"));
            socket->abort();
        }
        return;
    }
    // disconnect(this) does not cancel the timeout or the queued check, whose context is the
    // socket. Being out of m_undecided is what keeps them from aborting or routing a connection
    // that has been handed on.
    m_undecided.remove(socket);
    socket->disconnect(this);
    if (head.webSocketUpgrade && collapseSlashes(head.path) == QLatin1String("/ws")) {
        m_webSockets.handleConnection(socket);
        return;
    }
    new HttpConnection(socket, m_httpHandler, this);
}

void SignalServer::adoptWebSockets() {
    while (QWebSocket* socket = m_webSockets.nextPendingConnection()) {
        socket->setParent(this);
        // IDs count up from 1 and are not reused. The handlers capture the ID, not the pointer, so
        // a late signal finds no entry in m_sockets instead of a deleted socket.
        const SignalRelay::ConnectionId id = m_nextId++;
        m_sockets.insert(id, socket);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, id](const QString& text) { received(id, text); });
        // Binary frames bypass the relay. The outcome built here answers the sender with "error"
        // and an empty type, and its refusal makes record() list the frame as refused.
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, id] {
            SignalRelay::Outcome outcome;
            outcome.refusal = QStringLiteral("binary frames are not used");
            Json data = Json::object();
            data["type"] = "";
            data["reason"] = toStd(outcome.refusal);
            outcome.deliveries.append(
                {id, serverSignalText(QStringLiteral("error"), data, nowMs())});
            record(id, QString(), outcome);
            m_log(stamp() + QStringLiteral("signal #%1 binary frame refused").arg(id));
            carryOut(outcome);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, id] { closed(id); });
        m_log(stamp() + QStringLiteral("signal #%1 open from %2").arg(id).arg(peerOf(id)));
    }
}

// The relay handles the frame before it is recorded and logged, so a first "new" already appears
// under its device ID.
void SignalServer::received(SignalRelay::ConnectionId id, const QString& text) {
    const SignalRelay::Outcome outcome = m_relay.receive(id, text.toUtf8(), nowMs());
    record(id, text, outcome);
    // Only the type and the devices are logged: frames carry SDP and password hashes.
    const QString device = m_relay.deviceOf(id);
    const QString sender = QStringLiteral("#%1%2").arg(id).arg(
        device.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(device));
    if (outcome.refused()) {
        m_log(stamp() + QStringLiteral("signal %1 from %2 refused: %3")
                            .arg(outcome.type.isEmpty() ? QStringLiteral("frame") : outcome.type,
                                 sender, outcome.refusal));
    } else if (outcome.type == QLatin1String("new")) {
        m_log(stamp() + QStringLiteral("signal new: %1").arg(sender));
    } else {
        m_log(stamp() + QStringLiteral("signal %1 %2 -> %3%4")
                            .arg(outcome.type, sender, outcome.target,
                                 m_silent ? QStringLiteral(" (silenced)") : QString()));
    }
    carryOut(outcome);
}

void SignalServer::closed(SignalRelay::ConnectionId id) {
    // take removes the socket from m_sockets before the outcome is carried out, so nothing is sent
    // to it, and a second call for the same ID returns at once.
    QWebSocket* socket = m_sockets.take(id);
    if (socket == nullptr) {
        return;
    }
    const SignalRelay::Outcome outcome = m_relay.closed(id, nowMs());
    m_log(stamp() + QStringLiteral("signal #%1 closed%2")
                        .arg(id)
                        .arg(outcome.target.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" (%1)").arg(outcome.target)));
    carryOut(outcome);
    // Deleted later because this runs inside the socket's own disconnected signal.
    socket->deleteLater();
}

void SignalServer::sendKeepalive() {
    if (!m_silent) {
        carryOut(m_relay.keepalive(nowMs()));
    }
}

void SignalServer::carryOut(const SignalRelay::Outcome& outcome) {
    // Replaced connections are closed even while silent; only the deliveries below are dropped.
    for (const SignalRelay::ConnectionId id : outcome.closes) {
        if (QWebSocket* socket = m_sockets.value(id)) {
            m_log(stamp() + QStringLiteral("signal #%1 replaced by a newer connection").arg(id));
            socket->close(QWebSocketProtocol::CloseCodeGoingAway,
                          QStringLiteral("replaced by a newer connection of the same device"));
        }
    }
    if (m_silent) {
        return;
    }
    for (const SignalRelay::Delivery& delivery : outcome.deliveries) {
        if (QWebSocket* socket = m_sockets.value(delivery.to)) {
            socket->sendTextMessage(QString::fromUtf8(delivery.text));
        }
    }
}

void SignalServer::record(SignalRelay::ConnectionId sender, const QString& text,
                          const SignalRelay::Outcome& outcome) {
    Json entry = Json::object();
    // Numbering goes on after clearReceivedMessages: when the first three frames have been
    // cleared, the next one gets seq 4.
    entry["seq"] = m_nextSeq++;
    const QString device = m_relay.deviceOf(sender);
    entry["from"] = device.isEmpty() ? Json(nullptr) : Json(toStd(device));
    entry["type"] = outcome.type.isEmpty() ? Json(nullptr) : Json(toStd(outcome.type));
    entry["text"] = toStd(text);
    QString ignored;
    auto message = readSignalMessage(text.toUtf8(), &ignored);
    entry["data"] = message ? std::move(message->data) : Json(nullptr);
    if (outcome.refused()) {
        entry["result"] = "refused";
        entry["reason"] = toStd(outcome.refusal);
    } else {
        entry["result"] = outcome.type == QLatin1String("new") ? "bound" : "relayed";
    }
    if (!outcome.target.isEmpty()) {
        entry["target"] = toStd(outcome.target);
    }
    // A frame accepted while silent still has the result "relayed" or "bound"; this field shows
    // that nothing was sent for it.
    if (m_silent) {
        entry["silenced"] = true;
    }
    m_received.push_back(std::move(entry));
}

Json SignalServer::connectionsJson() const {
    Json bound = Json::object();
    const auto bindings = m_relay.bindings();
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        bound[toStd(it.key())] = Json{{"peer", toStd(peerOf(it.value()))}};
    }
    Json answer = Json::object();
    answer["open"] = m_sockets.size();
    // With 5 sockets open and 3 devices bound this gives 2. It relies on closed() telling the
    // relay of each lost socket, so that no binding outlives its entry in m_sockets.
    answer["unbound"] = m_sockets.size() - bindings.size();
    answer["bound"] = std::move(bound);
    return answer;
}

void SignalServer::dropAll() {
    // A copy, because closed() removes entries from m_sockets as the sockets disconnect. A close
    // may finish later, so openConnections() can still count these sockets on return.
    const QList<QWebSocket*> sockets = m_sockets.values();
    m_log(stamp() + QStringLiteral("signal dropping %1 connections").arg(sockets.size()));
    for (QWebSocket* socket : sockets) {
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("dropped"));
    }
}

bool SignalServer::inject(const QString& deviceId, const QString& text) {
    const auto id = m_relay.connectionOf(deviceId);
    QWebSocket* socket = id ? m_sockets.value(*id) : nullptr;
    if (socket == nullptr) {
        return false;
    }
    m_log(stamp() + QStringLiteral("signal injected frame -> %1").arg(deviceId));
    socket->sendTextMessage(text);
    return true;
}

QString SignalServer::peerOf(SignalRelay::ConnectionId id) const {
    const QWebSocket* socket = m_sockets.value(id);
    if (socket == nullptr) {
        return {};
    }
    return QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
}

}  // namespace devserver
