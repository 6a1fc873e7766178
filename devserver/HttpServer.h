// HTTPS listener: accepts TLS connections with the given certificate and serves each through an
// HttpConnection.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>

#include "devserver/HttpConnection.h"

namespace devserver {

class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(HttpHandler handler, QObject* parent = nullptr);

    // Starts listening; port 0 picks a free port. On failure returns false and sets *error.
    bool listen(const QHostAddress& address, quint16 port, const QSslConfiguration& tls,
                QString* error);
    quint16 port() const { return m_server.serverPort(); }

private:
    void acceptPending();

    HttpHandler m_handler;
    QSslServer m_server;
};

}  // namespace devserver
