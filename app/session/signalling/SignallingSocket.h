// The WebSocket connection to the signalling server. connect() never fails towards its caller:
// a failed upgrade, a refused certificate or a lost connection all end in onClose. A reconnect
// replaces the connection; events of a replaced connection are ignored, so the owner never hears
// from two connections at once.
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocket>
#include <chrono>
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
    // Ends the connection with the closing handshake, so that every message sent before it
    // reaches the server; done when the server has answered or after `bound`. onClose reports
    // the end as for any other.
    QCoro::Task<> close(std::chrono::milliseconds bound);
    const QUrl& url() const { return url_; }

private:
    void dropConnection();

    QUrl url_;
    QSslConfiguration tls_;
    std::unique_ptr<QWebSocket> connection_;
    bool opened_ = false;  // the current connection completed its upgrade
};

}  // namespace app
