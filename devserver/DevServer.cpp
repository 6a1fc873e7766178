/*
 * Ties the server together: it opens the database, builds the state on it, listens on the HTTPS
 * and signalling ports and answers requests from both through handle(). A request goes to the test
 * hooks, an injected fault, the TURN reply or the router, in that order of precedence. A database
 * failure in the constructor is only remembered, so start() must succeed before requests are
 * handled. A reset replaces the state object while the listeners keep running.
 */
#include "devserver/DevServer.h"

#include <QDateTime>
#include <QTime>

#include "devserver/ApiEnvelope.h"
#include "devserver/ApiPath.h"
#include "devserver/ApiRoutes.h"
#include "devserver/Fault.h"
#include "devserver/LogRedaction.h"
#include "devserver/TlsConfiguration.h"
#include "devserver/TurnCredentials.h"

#ifndef TM_DEV_KEYS_DIR
#error "TM_DEV_KEYS_DIR must name the build's dev-keys folder"
#endif

namespace devserver {

QString DevServerOptions::defaultCertFile() {
    return QStringLiteral(TM_DEV_KEYS_DIR "/server.pem");
}

QString DevServerOptions::defaultKeyFile() {
    return QStringLiteral(TM_DEV_KEYS_DIR "/server.key");
}

// Members are built in the order of the header, so m_options is ready when m_log reads it. The
// lambdas capture this and reach members that are built later, so they must not be called during
// construction.
DevServer::DevServer(DevServerOptions options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_log(m_options.log ? m_options.log : standardOutputLog()),
      m_testHooks([this] {
          // A reset covers the signalling server as well, whose messages and silent mode are not
          // part of ServerState.
          m_signal.clearReceivedMessages();
          m_signal.setSilent(false);
          return resetState();
      }),
      m_http([this](const HttpRequest& request, const HttpPeer& peer) {
          return handle(request, peer);
      }),
      m_signal(
          m_log,
          [this](const HttpRequest& request, const HttpPeer& peer) {
              return handle(request, peer);
          },
          m_options.keepaliveInterval),
      m_signalHooks(m_signal) {
    addApiRoutes(m_router);
    // On failure m_state stays null and the reason waits in m_databaseError for start() to report.
    m_database = Database::open(m_options.dataDir, m_log, &m_databaseError);
    if (m_database) {
        m_state = std::make_unique<ServerState>(m_log, *m_database);
        addStartAccounts();
    }
}

DevServer::~DevServer() = default;

// The old state goes before the rows do, and a new one is built even if clearing failed, so later
// requests still find a state. References taken from state() before a reset are invalid
// afterwards.
bool DevServer::resetState() {
    m_state.reset();
    const bool cleared = m_database->clear();
    m_state = std::make_unique<ServerState>(m_log, *m_database);
    addStartAccounts();
    return cleared;
}

void DevServer::addStartAccounts() {
    for (const auto& [phone, password] : m_options.startAccounts) {
        // After a failed clear the accounts are still there as well, and are skipped here.
        if (m_state->accounts.hasAccount(phone)) {
            continue;  // kept from an earlier run
        }
        if (!m_state->accounts.addAccount(phone, password)) {
            m_log(QStringLiteral("start account %1 not created (phone or password not usable)")
                      .arg(phone));
        }
    }
}

bool DevServer::start(QString* error) {
    if (!m_database) {
        *error = m_databaseError;
        return false;
    }
    const QString cert =
        m_options.certFile.isEmpty() ? DevServerOptions::defaultCertFile() : m_options.certFile;
    const QString key =
        m_options.keyFile.isEmpty() ? DevServerOptions::defaultKeyFile() : m_options.keyFile;
    // Loaded before any port is opened, so a bad certificate or key leaves nothing listening.
    const auto tls = loadServerTls(cert, key, error);
    if (!tls) {
        return false;
    }
    // Both listeners use the same certificate and key; the signalling port is tried only once the
    // HTTPS port is open.
    return m_http.listen(m_options.bindAddress, m_options.port, *tls, error) &&
           m_signal.listen(m_options.bindAddress, m_options.signalPort, *tls, error);
}

QString DevServer::publicHost() const {
    QHostAddress address = m_options.bindAddress;
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4) {
        address = QHostAddress::LocalHost;
    } else if (address == QHostAddress::AnyIPv6) {
        address = QHostAddress::LocalHostIPv6;
    }
    return address.toString();
}

QUrl DevServer::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(publicHost());
    // Asks the listener, not the options, where port 0 means any free port; the URL is therefore
    // useful only after start().
    url.setPort(port());
    return url;
}

QUrl DevServer::signalUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("wss"));
    url.setHost(publicHost());
    url.setPort(signalPort());
    url.setPath(QStringLiteral("/ws"));
    return url;
}

HttpReply DevServer::turnReply(const HttpRequest& request) {
    const TurnSettings settings{m_options.turnSecret, QStringLiteral("127.0.0.1"),
                                m_options.turnPort, m_options.turnTtlSeconds};
    const HttpResponse response =
        turnCredentialResponse(request, settings, QDateTime::currentSecsSinceEpoch());
    // The password stays out of the log.
    m_log(QStringLiteral("  -> %1 turn credential").arg(response.status));
    return HttpReply::respond(response);
}

// Hook requests are answered before anything is recorded, so they neither show up in the request
// record nor use up a fault.
HttpReply DevServer::handle(const HttpRequest& request, const HttpPeer& peer) {
    const QString stamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz "));
    if (isTestHookPath(request.path)) {
        // A peer from another machine gets the same 404 body as for an unknown endpoint; only the
        // log tells the difference.
        if (!peer.isLoopback()) {
            m_log(stamp + QStringLiteral("refused test hook from %1").arg(peer.address.toString()));
            return HttpReply::respond(HttpResponse::json(
                404, envelope(404, Json::object(), QStringLiteral("接口不存在"))));
        }
        m_log(stamp + QStringLiteral("hook ") + describeRequest(request));
        const QString hookPath = collapseSlashes(request.path);
        if (SignalTestHooks::isSignalHookPath(hookPath)) {
            return m_signalHooks.handle(request, hookPath);
        }
        return m_testHooks.handle(*m_state, request, hookPath);
    }

    // Recorded before the path is resolved, so unknown endpoints and requests that meet a fault
    // are included.
    m_state->requests.record(request);
    m_log(stamp + describeRequest(request));
    const auto endpoint = apiEndpointPath(request.path);
    if (!endpoint) {
        m_log(QStringLiteral("  -> 404"));
        return HttpReply::respond(
            HttpResponse::json(404, envelope(404, Json::object(), QStringLiteral("接口不存在"))));
    }
    // Taken ahead of the TURN and router branches, so that a fault can replace the answer of
    // either.
    if (const auto fault = m_state->faults.take(*endpoint)) {
        m_log(QStringLiteral("  -> fault %1").arg(faultName(*fault)));
        return faultReply(*fault);
    }
    // Handled here because the reply needs m_options, which the router is not given.
    if (*endpoint == QLatin1String("/turn")) {
        return turnReply(request);
    }
    const Router::Result result = m_router.dispatch(*m_state, request, *endpoint);
    // The answer's data may hold tokens and passwords: only its code and message are logged.
    const Json& code = result.body["code"];
    // Reading through a const Json adds no missing key, so each body from the router must contain
    // both "code" and "msg".
    const Json& msg = result.body["msg"];
    m_log(QStringLiteral("  -> %1 code=%2 %3")
              .arg(result.httpStatus)
              .arg(QString::fromUtf8(dumpJson(code)),
                   msg.is_string() ? toQString(msg.get<std::string>()) : QString()));
    return HttpReply::respond(HttpResponse::json(result.httpStatus, result.body));
}

}  // namespace devserver
