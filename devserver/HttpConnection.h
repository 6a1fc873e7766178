// One accepted TLS connection: reads requests as they arrive, hands each to the server's request
// handler in order and writes the answers back. Deletes itself when the connection closes.
#pragma once

#include <QObject>
#include <QSslSocket>
#include <functional>

#include "devserver/HttpPeer.h"
#include "devserver/HttpReply.h"
#include "devserver/HttpRequest.h"
#include "devserver/HttpRequestParser.h"

namespace devserver {

using HttpHandler = std::function<HttpReply(const HttpRequest&, const HttpPeer&)>;

class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QSslSocket* socket, HttpHandler handler, QObject* parent);

private:
    void readRequests();
    void closeAfterWriting();

    QSslSocket* m_socket;
    HttpHandler m_handler;
    HttpRequestParser m_parser;
    HttpPeer m_peer;
    bool m_finished = false;  // closing, or silenced: nothing more is read
};

}  // namespace devserver
