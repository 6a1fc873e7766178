// This device's connection to the signalling server: one WebSocket kept alive by a watchdog, the
// signed messages sent on it, this device's "online" mark on the account server, and the TURN
// credentials that every peer connection's ICE configuration is built from. It reports what it
// receives and how its connection stands through signals; what a message means is the session's.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"
#include "app/session/signalling/SignallingEndpoints.h"
#include "app/session/signalling/SignedMessage.h"

namespace app {

class ApiClient;
class AppController;
class AppCrypto;
class SignallingSocket;

class SignallingClient : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
    Q_PROPERTY(bool open READ isOpen NOTIFY stateChanged)
public:
    enum class SignalingState { ConnectionOpen, ConnectionClosed };
    Q_ENUM(SignalingState)

    // Silence after which an open connection counts as lost.
    static constexpr qint64 kSilenceLimitMs = 20000;
    // A connect that has neither opened nor failed after this long is given up and replaced.
    static constexpr qint64 kPendingConnectLimitMs = 20000;
    static constexpr int kTurnTimeoutMs = 10000;

    struct Dependencies {
        // This device's record: marked online on the account server at every connect.
        AppController& appController;
        // Signs every message with the app's key.
        AppCrypto& crypto;
        ApiClient& api;
        SignallingEndpoints endpoints;
        // Milliseconds since the epoch.
        std::function<qint64()> nowMs;
        // The watchdog's tick; tests pass a long one and tick by calling watchdogTick().
        int watchdogIntervalMs = 3000;
    };

    explicit SignallingClient(Dependencies dependencies, QObject* parent = nullptr);
    ~SignallingClient() override;

    // Connects as the device with this ID and starts the watchdog. Only the first call does
    // this; a later one only takes the ID for the next connection.
    void start(const QString& deviceId);
    // One watchdog tick: (re)connects a closed connection, closes a silent one, and asks for
    // the TURN credentials again while none are cached or they are due. Does nothing without
    // a device ID.
    void watchdogTick();
    // Nothing reconnects any more (the program is quitting).
    void stopWatchdog() { watchdog_.stop(); }
    // Closes the connection after everything sent on it has gone out (at most `bound`).
    QCoro::Task<> close(std::chrono::milliseconds bound);

    // The socket's events.
    void onOpen();
    void onMessage(const QByteArray& text);
    void onClosed(int code, const QString& reason);

    // Signs data + ts with the app's key and sends the message; yields whether it was sent
    // (nothing is sent when signing fails or there is no connection).
    QCoro::Task<bool> sendSignedSignal(QString type, Json data);
    // GET of the TURN credential URL (certificates checked, 10 s time-out); the decoded answer
    // when it is a JSON object, else nothing.
    QCoro::Task<std::optional<Json>> requestTurnCredential();
    // The configuration of a new peer connection: the ICE servers of the cached credentials
    // (renewed first when they are past their renewal time), unified plan and the transport
    // policy of the endpoints.
    QCoro::Task<Json> peerConnectionConfiguration();

    SignalingState state() const { return state_; }
    bool isOpen() const { return state_ == SignalingState::ConnectionOpen; }
    const QString& deviceId() const { return deviceId_; }
    qint64 lastMessageAt() const { return lastMessageAt_; }
    const std::optional<Json>& turnAnswer() const { return turnAnswer_; }
    const Json& iceConfig() const { return iceConfig_; }
    const SignallingSocket* socket() const { return socket_.get(); }
    bool watchdogRunning() const { return watchdog_.isActive(); }
    bool connectPending() const { return connectStartedAt_.has_value(); }
    bool turnRequestPending() const { return turnRequestPending_; }

signals:
    void stateChanged();
    void opened();
    void closed(int code, const QString& reason);
    // Every readable message, "keepalive" included.
    void messageReceived(const app::ReceivedMessage& message);

private:
    void setState(SignalingState state);
    void startConnect();
    QCoro::Task<> fetchTurnCredential();
    // No TURN answer yet, or the one cached is halfway through its lifetime.
    bool turnCredentialsDue() const;
    QCoro::Task<> announceOnline();

    AppController& appController_;
    AppCrypto& crypto_;
    ApiClient& api_;
    SignallingEndpoints endpoints_;
    std::function<qint64()> nowMs_;
    QTimer watchdog_;
    QNetworkAccessManager network_;

    QString deviceId_;
    SignalingState state_ = SignalingState::ConnectionClosed;
    qint64 lastMessageAt_ = 0;
    std::unique_ptr<SignallingSocket> socket_;
    std::optional<qint64> connectStartedAt_;  // a connect is under way since then
    std::optional<Json> turnAnswer_;
    std::optional<qint64> turnRefreshAtMs_;  // none: the answer is kept for the run
    bool turnRequestPending_ = false;
    Json iceConfig_;
};

// "SignalingState.ConnectionOpen" / "SignalingState.ConnectionClosed".
QString signalingStateText(SignallingClient::SignalingState state);

}  // namespace app
