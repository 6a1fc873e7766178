/*
 * Feeds the socket's bytes to the parser, passes each complete request to the handler and carries
 * out the reply it returns. Once m_finished is set, by a closing answer, a drop or a silence,
 * later input is read and thrown away.
 */
#include "devserver/HttpConnection.h"

namespace devserver {

HttpConnection::HttpConnection(QSslSocket* socket, HttpHandler handler, QObject* parent)
    : QObject(parent), m_socket(socket), m_handler(std::move(handler)) {
    // The connection owns the socket from here on, so deleting the connection deletes the socket
    // too.
    m_socket->setParent(this);
    m_peer.address = m_socket->peerAddress();
    connect(m_socket, &QSslSocket::readyRead, this, &HttpConnection::readRequests);
    connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
    // Bytes may have arrived together with the end of the handshake.
    QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

void HttpConnection::readRequests() {
    if (m_finished) {
        m_socket->readAll();  // a silenced connection swallows whatever comes
        return;
    }
    m_parser.feed(m_socket->readAll());
    // One read may hold several requests, or only part of one; the loop answers the complete ones
    // in order.
    while (auto request = m_parser.next()) {
        const HttpReply reply = m_handler(*request, m_peer);
        switch (reply.kind) {
            case HttpReply::Kind::Respond: {
                const bool keepAlive = request->keepAlive();
                m_socket->write(reply.response.serialize(keepAlive));
                if (!keepAlive) {
                    closeAfterWriting();
                    // Requests still in the parser go unanswered, since the connection is closing.
                    return;
                }
                break;
            }
            case HttpReply::Kind::Drop:
                m_finished = true;
                // Closes at once and discards unsent bytes, unlike closeAfterWriting().
                m_socket->abort();
                deleteLater();
                return;
            case HttpReply::Kind::Silence:
                m_finished = true;
                return;
        }
    }
    // Tested after the loop, so requests that came before the malformed one have already been
    // answered.
    if (m_parser.errorStatus() != 0) {
        const int status = m_parser.errorStatus();
        const Json body = {{"code", status}, {"data", Json::object()}, {"msg", "bad request"}};
        m_socket->write(HttpResponse::json(status, body).serialize(false));
        closeAfterWriting();
    }
}

void HttpConnection::closeAfterWriting() {
    m_finished = true;
    m_socket->disconnectFromHost();  // sends the pending bytes first
}

}  // namespace devserver
