// The local account server as its own process on a free port, and its test hooks. The process is
// watched (see WatchedProcess): asked to end with SIGTERM, it exits with 0.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/e2e/support/watched_process.h"

namespace e2e {

class AppInstance;

class DevServerProcess {
public:
    // Extra arguments, e.g. {"--account", "13800000000:secret"}. dataDir: the server's data folder
    // (a server started again on it finds everything); empty: a fresh one removed at the end.
    explicit DevServerProcess(const QStringList& arguments = {}, const QString& dataDir = {});

    bool ok() const { return port_ != 0; }
    // "127.0.0.1:<port>", the value for TELMORA_REST_HOST.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    quint16 signalPort() const { return signalPort_; }
    // Points an installation at this server: REST, signalling and the TURN credentials.
    void configure(AppInstance& app) const;
    // A request with a JSON body (an API call or a hook): the JSON answer, or nothing.
    std::optional<nlohmann::json> send(const QByteArray& method, const QString& path,
                                       const nlohmann::json& body);
    // The same as a signed-in client: the session token goes along in "x-token".
    std::optional<nlohmann::json> sendAs(const std::string& token, const QByteArray& method,
                                         const QString& path, const nlohmann::json& body);
    // Signs the account in through the API, as the login page does: the session token, or "".
    std::string signIn(const QString& phone, const QString& password);
    // A test hook ("/__test/captcha"): its JSON answer, or nothing.
    std::optional<nlohmann::json> hook(const QByteArray& method, const QString& path);
    // The connection password the device last reported with "updateDeviceByApp"; empty when it
    // has reported none yet.
    std::string reportedConnPwd(const std::string& connId);

private:
    // Declared before the process: the server has stopped before its folder is removed.
    QTemporaryDir ownDataDir_;
    WatchedProcess process_{QStringLiteral("devserver")};
    quint16 port_ = 0;
    quint16 signalPort_ = 0;
};

}  // namespace e2e
