#include "devserver/HttpServer.h"

namespace devserver {

HttpServer::HttpServer(HttpHandler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
    // Sockets become pending only once their handshake has succeeded; a client that refuses the
    // certificate never reaches the request handler.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::acceptPending);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port, const QSslConfiguration& tls,
                        QString* error) {
    m_server.setSslConfiguration(tls);
    if (!m_server.listen(address, port)) {
        *error = m_server.errorString();
        return false;
    }
    return true;
}

void HttpServer::acceptPending() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* tlsSocket = qobject_cast<QSslSocket*>(socket);
        if (tlsSocket == nullptr) {
            socket->deleteLater();
            continue;
        }
        new HttpConnection(tlsSocket, m_handler, this);
    }
}

}  // namespace devserver
