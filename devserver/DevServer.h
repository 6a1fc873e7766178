// The development account server: HTTPS on a local port, the account service's API under
// "/api/", TURN credentials at "/api/turn", test hooks under "/__test/", and the signalling
// WebSocket server on a port of its own. Accounts, devices and reports are kept in a database in
// the data folder (in memory without one).
#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

#include "devserver/DevServerOptions.h"
#include "devserver/HttpServer.h"
#include "devserver/Router.h"
#include "devserver/ServerState.h"
#include "devserver/SignalServer.h"
#include "devserver/SignalTestHooks.h"
#include "devserver/TestHooks.h"

namespace devserver {

class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(DevServerOptions options, QObject* parent = nullptr);
    ~DevServer() override;

    // Loads the certificate and starts listening. On failure (the data folder's database could not
    // be opened included) returns false and sets *error.
    bool start(QString* error);

    quint16 port() const { return m_http.port(); }
    // "https://<address>:<port>" (127.0.0.1 when bound to every address).
    QUrl baseUrl() const;

    quint16 signalPort() const { return m_signal.port(); }
    // "wss://<address>:<signal port>/ws" (127.0.0.1 when bound to every address).
    QUrl signalUrl() const;
    SignalServer& signalling() { return m_signal; }

    // The database file ("" when the state is kept in memory).
    QString dataFile() const { return m_database ? m_database->filePath() : QString(); }

    // The live state, for in-process tests; only when the database opened (start() tells).
    ServerState& state() { return *m_state; }

    // Answers one request (the HTTP layer calls this; tests may too).
    HttpReply handle(const HttpRequest& request, const HttpPeer& peer);

private:
    // Empties the database and starts over with the start accounts; false when the database
    // failed.
    bool resetState();
    void addStartAccounts();
    QString publicHost() const;
    HttpReply turnReply(const HttpRequest& request);

    DevServerOptions m_options;
    LogSink m_log;
    std::unique_ptr<Database> m_database;
    QString m_databaseError;
    std::unique_ptr<ServerState> m_state;
    Router m_router;
    TestHooks m_testHooks;
    HttpServer m_http;
    SignalServer m_signal;
    SignalTestHooks m_signalHooks;
};

}  // namespace devserver
