// The development account server: HTTPS on a local port, the account service's API under
// "/api/", test hooks under "/__test/", all state in memory.
#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

#include "devserver/DevServerOptions.h"
#include "devserver/HttpServer.h"
#include "devserver/Router.h"
#include "devserver/ServerState.h"
#include "devserver/TestHooks.h"

namespace devserver {

class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(DevServerOptions options, QObject* parent = nullptr);
    ~DevServer() override;

    // Loads the certificate and starts listening. On failure returns false and sets *error.
    bool start(QString* error);

    quint16 port() const { return m_http.port(); }
    // "https://<address>:<port>" (127.0.0.1 when bound to every address).
    QUrl baseUrl() const;

    // The live state, for in-process tests.
    ServerState& state() { return *m_state; }

    // Answers one request (the HTTP layer calls this; tests may too).
    HttpReply handle(const HttpRequest& request, const HttpPeer& peer);

private:
    void resetState();

    DevServerOptions m_options;
    LogSink m_log;
    std::unique_ptr<ServerState> m_state;
    Router m_router;
    TestHooks m_testHooks;
    HttpServer m_http;
};

}  // namespace devserver
