// How the development account server is started.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include "devserver/LogSink.h"

namespace devserver {

struct DevServerOptions {
    static constexpr quint16 kDefaultPort = 8443;

    QHostAddress bindAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = kDefaultPort;  // 0: any free port
    QString certFile;             // PEM certificate (chain); empty: the build's development one
    QString keyFile;              // PEM private key; empty: the build's development one
    // Accounts (phone, password) that exist at start and again after a reset.
    QList<QPair<QString, QString>> startAccounts;
    LogSink log;  // empty: standard output

    // The certificate and key that the build made under its dev-keys folder.
    static QString defaultCertFile();
    static QString defaultKeyFile();
};

}  // namespace devserver
