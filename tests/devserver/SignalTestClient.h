// A signalling client for the server's tests: a QWebSocket that trusts the build's test CA (or
// not), sends messages in the app's {"type", "data", "ts", "sign"} form and keeps every frame it
// receives.
#pragma once

#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>
#include <optional>

#include "devserver/Json.h"

namespace devserver::test {

class SignalTestClient : public QObject {
    Q_OBJECT
public:
    explicit SignalTestClient(const QSslConfiguration& tls);

    // Opens the connection and waits for it; false when it did not open.
    bool open(const QUrl& url);
    // Opens and binds deviceId with "new", waiting for the server's "peers" answer.
    bool openAs(const QUrl& url, const QString& deviceId);

    // Sends one message; returns its exact text.
    QString send(const QString& type, const Json& data);
    void sendRaw(const QString& text);

    // Waits for the next frame not taken yet (frames of the types in skip are passed over) and
    // takes it; std::nullopt when none came in time.
    std::optional<QString> nextText(const QStringList& skip = {QStringLiteral("keepalive")});
    // The next frame as JSON (discarded when it is not JSON).
    Json next(const QStringList& skip = {QStringLiteral("keepalive")});
    // Waits until a frame of this type arrives, taking it and every frame before it.
    std::optional<Json> waitForType(const QString& type);

    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Waits until the server has closed the connection.
    bool waitClosed();
    void close() { m_socket.close(); }

    QWebSocket& socket() { return m_socket; }
    bool sawSslErrors() const { return m_sslErrors; }

private:
    QWebSocket m_socket;
    QStringList m_frames;
    qsizetype m_taken = 0;
    bool m_sslErrors = false;
};

}  // namespace devserver::test
