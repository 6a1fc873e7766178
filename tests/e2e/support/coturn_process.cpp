#include "tests/e2e/support/coturn_process.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtEndian>

namespace e2e {

namespace {

constexpr int kAttempts = 3;
constexpr int kStartMs = 15000;
constexpr quint32 kStunMagicCookie = 0x2112A442;

// A UDP port on 127.0.0.1 that nobody holds right now (coturn binds it a moment later; when
// another process was quicker, the next attempt takes another port).
quint16 freeUdpPort() {
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
        return 0;
    }
    return socket.localPort();
}

// A STUN binding request (RFC 5389): no attributes, so no credentials are needed.
QByteArray bindingRequest(const QByteArray& transactionId) {
    QByteArray request(8, '\0');
    qToBigEndian<quint16>(0x0001, request.data());
    qToBigEndian<quint16>(0, request.data() + 2);
    qToBigEndian<quint32>(kStunMagicCookie, request.data() + 4);
    return request + transactionId;
}

bool isBindingSuccess(const QByteArray& answer, const QByteArray& transactionId) {
    return answer.size() >= 20 && qFromBigEndian<quint16>(answer.constData()) == 0x0101 &&
           answer.mid(8, 12) == transactionId;
}

}  // namespace

CoturnProcess::CoturnProcess(QString secret) : secret_(std::move(secret)) {
    for (int attempt = 0; attempt < kAttempts && port_ == 0; ++attempt) {
        const quint16 port = freeUdpPort();
        if (port != 0 && startOn(port)) {
            port_ = port;
        }
    }
}

bool CoturnProcess::startOn(quint16 port) {
    if (!folder_.isValid()) {
        notes_ += "coturn: no temporary folder\n";
        return false;
    }
    const QStringList arguments{
        // No configuration file: everything the tests rely on is on this line.
        QStringLiteral("-n"),
        QStringLiteral("--listening-ip=127.0.0.1"),
        QStringLiteral("--listening-port=%1").arg(port),
        QStringLiteral("--relay-ip=127.0.0.1"),
        QStringLiteral("--use-auth-secret"),
        QStringLiteral("--static-auth-secret=%1").arg(secret_),
        QStringLiteral("--realm=telmora.local"),
        QStringLiteral("--no-tls"),
        QStringLiteral("--no-dtls"),
        // Both peers of a test live on 127.0.0.1, which coturn does not relay to by default.
        QStringLiteral("--allow-loopback-peers"),
        QStringLiteral("--no-cli"),
        QStringLiteral("--log-file=stdout"),
        QStringLiteral("--simple-log"),
        QStringLiteral("--pidfile=%1").arg(folder_.filePath(QStringLiteral("turnserver.pid"))),
        QStringLiteral("--userdb=%1").arg(folder_.filePath(QStringLiteral("turndb"))),
    };
    if (!process_.start(QStringLiteral("turnserver"), arguments)) {
        notes_ += "coturn: turnserver does not start\n";
        return false;
    }
    // Listening means answering: a binding request is sent until the answer comes.
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QByteArray transactionId(12, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(transactionId.data()), 3);
    const QByteArray request = bindingRequest(transactionId);
    QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired() && process_.running()) {
        probe.writeDatagram(request, QHostAddress(QHostAddress::LocalHost), port);
        if (probe.waitForReadyRead(200)) {
            while (probe.hasPendingDatagrams()) {
                QByteArray answer(int(probe.pendingDatagramSize()), '\0');
                probe.readDatagram(answer.data(), answer.size());
                if (isBindingSuccess(answer, transactionId)) {
                    return true;
                }
            }
        }
    }
    // The port may have been taken in the meantime: the attempt ends, and the next one tries
    // another port.
    notes_ += process_.output();
    if (process_.running()) {
        process_.stop();
    } else {
        process_.waitForExit(0);
    }
    notes_ += "coturn: no STUN answer on port " + QByteArray::number(port) + "\n";
    return false;
}

QStringList CoturnProcess::devServerArguments() const {
    return {QStringLiteral("--turn-port"), QString::number(port_), QStringLiteral("--turn-secret"),
            secret_};
}

QByteArray CoturnProcess::output() const {
    return notes_ + process_.output();
}

}  // namespace e2e
