// How the development account server is started.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>

#include "devserver/LogSink.h"

namespace devserver {

struct DevServerOptions {
    static constexpr quint16 kDefaultPort = 8443;
    static constexpr quint16 kDefaultSignalPort = 8086;
    static constexpr quint16 kDefaultTurnPort = 3478;
    static constexpr qint64 kDefaultTurnTtlSeconds = 86400;

    QHostAddress bindAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = kDefaultPort;  // 0: any free port
    QString certFile;             // PEM certificate (chain); empty: the build's development one
    QString keyFile;              // PEM private key; empty: the build's development one
    // The folder of the server's database (created when missing); empty: everything is kept in
    // memory and lost when the server ends.
    QString dataDir;
    // Accounts (phone, password) that exist at start and again after a reset. An account that
    // the data folder already holds is left as it is (its password may have been changed since).
    QList<QPair<QString, QString>> startAccounts;
    LogSink log;  // empty: standard output

    // The signalling WebSocket ("/ws") listens on its own port. 0 picks a free port, which is
    // what servers started in-process want; the program's default is kDefaultSignalPort.
    quint16 signalPort = 0;
    // How often every bound signalling connection gets a "keepalive"; 0 sends none.
    std::chrono::milliseconds keepaliveInterval{5000};
    // TURN REST credentials handed out by "/api/turn".
    QString turnSecret = QStringLiteral("telmora-dev-turn-secret");
    quint16 turnPort = kDefaultTurnPort;
    qint64 turnTtlSeconds = kDefaultTurnTtlSeconds;

    // The certificate and key that the build made under its dev-keys folder.
    static QString defaultCertFile();
    static QString defaultKeyFile();
};

}  // namespace devserver
