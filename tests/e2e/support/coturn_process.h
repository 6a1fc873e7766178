// Debian's coturn ("turnserver") as its own process on 127.0.0.1, for tests whose sessions must be
// carried by a TURN relay. It checks TURN REST credentials against a shared secret, the ones the
// devserver hands out, so a devserver started with devServerArguments() names this relay.
// The process is watched (see WatchedProcess). turnserver has no handler for SIGTERM (nor for
// SIGINT): it dies of the signal, and that is its clean end.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/e2e/support/watched_process.h"

namespace e2e {

class CoturnProcess {
public:
    // The devserver's default secret unless another is given.
    explicit CoturnProcess(QString secret = QStringLiteral("telmora-dev-turn-secret"));
    CoturnProcess(const CoturnProcess&) = delete;
    CoturnProcess& operator=(const CoturnProcess&) = delete;

    // True once the server answers STUN on its port.
    bool ok() const { return port_ != 0; }
    // The UDP/TCP port it listens on (0 when it did not start).
    quint16 port() const { return port_; }
    // "turn:127.0.0.1:<port>".
    QString url() const { return QStringLiteral("turn:127.0.0.1:%1").arg(port_); }
    const QString& secret() const { return secret_; }
    // The devserver arguments that make "/api/turn" name this relay with credentials it accepts:
    // {"--turn-port", port, "--turn-secret", secret}.
    QStringList devServerArguments() const;
    // What the server printed so far (why it did not start, or what it relayed).
    QByteArray output() const;

private:
    bool startOn(quint16 port);

    QString secret_;
    QTemporaryDir folder_;  // pid file and user database, so no system path is needed
    WatchedProcess process_{QStringLiteral("coturn"), {SIGTERM, true, 10000}};
    QByteArray notes_;  // earlier attempts and why they failed
    quint16 port_ = 0;
};

}  // namespace e2e
