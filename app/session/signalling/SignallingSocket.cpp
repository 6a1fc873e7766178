#include "app/session/signalling/SignallingSocket.h"

#include <qcoro/qcorosignal.h>

#include "app/core/logging/AppLog.h"

namespace app {

SignallingSocket::SignallingSocket(QUrl url, QSslConfiguration tls, QObject* parent)
    : QObject(parent), url_(std::move(url)), tls_(std::move(tls)) {}

SignallingSocket::~SignallingSocket() {
    dropConnection();
}

void SignallingSocket::dropConnection() {
    if (!connection_) {
        return;
    }
    // The old connection must not report anything any more.
    connection_->disconnect(this);
    QWebSocket* old = connection_.release();
    old->abort();
    old->deleteLater();
}

void SignallingSocket::connect() {
    dropConnection();
    connection_ = std::make_unique<QWebSocket>();
    QWebSocket* socket = connection_.get();
    socket->setSslConfiguration(tls_);
    opened_ = false;
    QObject::connect(socket, &QWebSocket::connected, this, [this] {
        opened_ = true;
        if (onOpen) {
            onOpen();
        }
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        if (onMessage) {
            onMessage(text.toUtf8());
        }
    });
    QObject::connect(socket, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        // Certificates are always checked; a failing one refuses the connection.
        AppLog::logger().error(
            "signalling certificate refused for {}: {}", url_.toString().toStdString(),
            errors.isEmpty() ? std::string() : errors.first().errorString().toStdString());
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // A connection that never opened failed its upgrade: code 500 with the error's text.
        const int code = opened_ ? socket->closeCode() : 500;
        const QString reason = opened_ && !socket->closeReason().isEmpty() ? socket->closeReason()
                                                                           : socket->errorString();
        if (onClose) {
            onClose(code, reason);
        }
    });
    socket->open(url_);
}

void SignallingSocket::send(const QByteArray& text) {
    if (isOpen()) {
        connection_->sendTextMessage(QString::fromUtf8(text));
    }
}

bool SignallingSocket::isOpen() const {
    return connection_ && connection_->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<> SignallingSocket::close(std::chrono::milliseconds bound) {
    if (!isOpen()) {
        co_return;
    }
    const QPointer<QWebSocket> socket = connection_.get();
    // The close frame goes out after every message queued before it.
    socket->close();
    if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
        co_await qCoro(socket.data(), &QWebSocket::disconnected, bound);
    }
}

}  // namespace app
