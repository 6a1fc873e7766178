// The WebSocket connection to the signalling server. connect() never fails towards its caller:
// a failed upgrade, a refused certificate or a lost connection all end in onClose. A reconnect
// replaces the connection; events of a replaced connection are ignored, so the owner never hears
// from two connections at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocket>
#include <functional>
#include <memory>

namespace app {

class SignallingSocket : public QObject {
    Q_OBJECT
public:
    SignallingSocket(QUrl url, QSslConfiguration tls, QObject* parent = nullptr);
    ~SignallingSocket() override;

    std::function<void()> onOpen;
    std::function<void(const QByteArray& text)> onMessage;
    std::function<void(int code, const QString& reason)> onClose;

    // Opens a new connection, closing the current one first.
    void connect();
    // Sends one text message when connected; otherwise nothing happens.
    void send(const QByteArray& text);
    bool isOpen() const;
    const QUrl& url() const { return url_; }

private:
    void dropConnection();

    QUrl url_;
    QSslConfiguration tls_;
    std::unique_ptr<QWebSocket> connection_;
    bool opened_ = false;  // the current connection completed its upgrade
};

}  // namespace app
