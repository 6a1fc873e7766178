// The remote-session controller, present on both ends of a session. This part holds the
// signalling connection: it announces this device to the signalling server once the device has
// an ID, keeps exactly one connection open (a 3-second watchdog reopens a closed connection and
// closes one that has been silent for more than 20 s), and fetches the TURN credentials from
// which every peer connection's ICE configuration is built.
#pragma once

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/models/DeviceModels.h"
#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/Controller.h"
#include "app/session/controller/SignallingEndpoints.h"
#include "app/session/signalling/SignallingSocket.h"
#include "app/session/signalling/SignedMessage.h"

namespace app {

class ApiClient;
class AppController;
class AppCrypto;

class SessionController : public Controller {
    Q_OBJECT
    Q_PROPERTY(SignalingState signalingState READ signalingState NOTIFY signalingStateChanged)
public:
    enum class SignalingState { ConnectionOpen, ConnectionClosed };
    Q_ENUM(SignalingState)

    using Clock = std::function<qint64()>;

    static constexpr int kWatchdogIntervalMs = 3000;
    // Silence after which an open connection counts as lost.
    static constexpr qint64 kSilenceLimitMs = 20000;
    // A connect that has neither opened nor failed after this long is given up and replaced.
    static constexpr qint64 kPendingConnectLimitMs = 20000;
    static constexpr int kTurnTimeoutMs = 10000;

    // nowMs: milliseconds since the epoch (the system clock when empty); tests pass their own
    // clock and a long watchdog interval, and tick by calling connectSignalling().
    SessionController(AppController& appController, AppCrypto& crypto, ApiClient& api,
                      SignallingEndpoints endpoints, Clock nowMs = {},
                      int watchdogIntervalMs = kWatchdogIntervalMs, QObject* parent = nullptr);
    ~SessionController() override;

    // The hook for this device's registration: takes the device's ID and connection password
    // and starts signalling.
    void startSignallingFor(const DeviceRecord& device);

    // Takes selfId/connPwd from this device's record, connects and starts the watchdog. Only the
    // first call does this; later calls take the record's values again and refresh.
    void createId();
    // One watchdog tick: (re)connects a closed connection, closes a silent one, and asks for
    // the TURN credentials again while none are cached. Does nothing without a device ID.
    void connectSignalling();

    // The socket's callbacks.
    void onSignallingOpen();
    void onSignallingMessage(const QByteArray& text);
    void onSignallingClosed(int code, const QString& reason);

    // Signs data + ts with the app's key and sends the message; yields whether it was sent
    // (nothing is sent when signing fails or there is no connection).
    QCoro::Task<bool> sendSignedSignal(QString type, Json data);

    // GET of the TURN credential URL (certificates checked, 10 s time-out); the decoded answer
    // when it is a JSON object, else nothing.
    QCoro::Task<std::optional<Json>> requestTurnCredential();

    SignalingState signalingState() const { return signalingState_; }
    const QString& selfId() const { return selfId_; }
    const QString& connPwd() const { return connPwd_; }
    qint64 lastMessageAt() const { return lastMessageAt_; }
    const std::optional<Json>& turnAnswer() const { return turnAnswer_; }
    const Json& iceConfig() const { return iceConfig_; }
    const SignallingSocket* signallingSocket() const { return signallingSocket_.get(); }
    bool watchdogRunning() const { return watchdog_.isActive(); }
    bool connectPending() const { return connectStartedAt_.has_value(); }
    bool turnRequestPending() const { return turnRequestPending_; }

    // Receives every readable signalling message (session set-up is handled there).
    std::function<void(const ReceivedMessage&)> messageHandler;

signals:
    void signalingStateChanged();

private:
    void setSignalingState(SignalingState state);
    void startConnect();
    QCoro::Task<> fetchTurnCredential();
    QCoro::Task<> announceOnline();

    AppController& appController_;
    AppCrypto& crypto_;
    ApiClient& api_;
    SignallingEndpoints endpoints_;
    Clock nowMs_;
    QTimer watchdog_;
    QNetworkAccessManager network_;

    QString selfId_;
    QString connPwd_;
    qint64 lastMessageAt_ = 0;
    SignalingState signalingState_ = SignalingState::ConnectionClosed;
    std::unique_ptr<SignallingSocket> signallingSocket_;
    std::optional<qint64> connectStartedAt_;  // a connect is under way since then
    std::optional<Json> turnAnswer_;
    bool turnRequestPending_ = false;
    Json iceConfig_;
};

// "SignalingState.ConnectionOpen" / "SignalingState.ConnectionClosed".
QString signalingStateText(SessionController::SignalingState state);

}  // namespace app
