#include "app/session/signalling/SignallingClient.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "app/core/api/Endpoints.h"
#include "app/core/crypto/AppCrypto.h"
#include "app/core/json/BoundedJson.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/session/signalling/IceConfig.h"
#include "app/session/signalling/SignallingSocket.h"
#include "app/session/signalling/TurnRefresh.h"

namespace app {

namespace {

Json noIceServers() {
    return Json{{"iceServers", Json::array()}};
}

bool namesIceServer(const Json& iceConfig) {
    const auto servers = iceConfig.find("iceServers");
    return servers != iceConfig.end() && servers->is_array() && !servers->empty();
}

}  // namespace

QString signalingStateText(SignallingClient::SignalingState state) {
    return state == SignallingClient::SignalingState::ConnectionOpen
               ? QStringLiteral("SignalingState.ConnectionOpen")
               : QStringLiteral("SignalingState.ConnectionClosed");
}

SignallingClient::SignallingClient(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      appController_(dependencies.appController),
      crypto_(dependencies.crypto),
      api_(dependencies.api),
      endpoints_(std::move(dependencies.endpoints)),
      nowMs_(std::move(dependencies.nowMs)),
      iceConfig_(noIceServers()) {
    lastMessageAt_ = nowMs_();
    watchdog_.setInterval(dependencies.watchdogIntervalMs);
    QObject::connect(&watchdog_, &QTimer::timeout, this, [this] { watchdogTick(); });
}

SignallingClient::~SignallingClient() {
    // The socket's callbacks point at this client: silence them before the members go.
    if (socket_) {
        socket_->onOpen = nullptr;
        socket_->onMessage = nullptr;
        socket_->onClose = nullptr;
    }
}

void SignallingClient::start(const QString& deviceId) {
    deviceId_ = deviceId;
    // Started once per run: a second call must not add a timer or a connection.
    if (!watchdog_.isActive()) {
        watchdogTick();
        watchdog_.start();
    }
}

void SignallingClient::watchdogTick() {
    if (deviceId_.isEmpty()) {
        // The server binds a connection to the ID announced in "new"; without one there is
        // nothing to announce.
        AppLog::logger().debug("signalling: no device ID yet, not connecting");
        return;
    }
    if (turnCredentialsDue() && !turnRequestPending_) {
        fetchTurnCredential();
    }
    if (!socket_) {
        socket_ = std::make_unique<SignallingSocket>(endpoints_.webSocketUrl, endpoints_.tls);
        socket_->onOpen = [this] { onOpen(); };
        socket_->onMessage = [this](const QByteArray& text) { onMessage(text); };
        socket_->onClose = [this](int code, const QString& reason) { onClosed(code, reason); };
        AppLog::logger().debug("connect to {}", endpoints_.webSocketUrl.toString().toStdString());
        startConnect();
        return;
    }
    const qint64 now = nowMs_();
    if (connectStartedAt_) {
        // Let a connect under way finish; replace it only when it has hung.
        if (now - *connectStartedAt_ <= kPendingConnectLimitMs) {
            return;
        }
        AppLog::logger().debug("signalling connect did not finish, starting again");
        startConnect();
        return;
    }
    if (state_ == SignalingState::ConnectionOpen) {
        if (now - lastMessageAt_ > kSilenceLimitMs) {
            AppLog::logger().debug("websocket连接检查超时");
            setState(SignalingState::ConnectionClosed);
        }
        return;
    }
    AppLog::logger().debug("signalingState: {}", signalingStateText(state_).toStdString());
    startConnect();
}

void SignallingClient::startConnect() {
    connectStartedAt_ = nowMs_();
    // connect() replaces (and silences) any earlier connection of the socket.
    socket_->connect();
}

QCoro::Task<> SignallingClient::close(std::chrono::milliseconds bound) {
    if (socket_) {
        co_await socket_->close(bound);
    }
}

void SignallingClient::onOpen() {
    connectStartedAt_.reset();
    // The silence clock starts with the connection, so that a reconnect after a long silence is
    // not judged by the old connection's last message.
    lastMessageAt_ = nowMs_();
    setState(SignalingState::ConnectionOpen);
    AppLog::logger().debug("{}", signalingStateText(state_).toStdString());

    Json hello = Json::object();
    hello["name"] = deviceId_.toStdString();
    hello["id"] = deviceId_.toStdString();
    hello["user_agent"] = "test";
    sendSignedSignal(QStringLiteral("new"), std::move(hello));
    announceOnline();
    emit opened();
}

QCoro::Task<> SignallingClient::announceOnline() {
    DeviceRecord device = appController_.thisDevice();
    device.status = 1;
    appController_.setThisDevice(device);
    // The answer is not used.
    co_await api::updateDevice(api_, std::move(device));
}

void SignallingClient::onMessage(const QByteArray& text) {
    QString error;
    std::optional<ReceivedMessage> message = readMessage(text, &error);
    if (!message) {
        AppLog::logger().warn("signalling: unreadable message dropped ({} bytes): {}", text.size(),
                              error.toStdString());
        return;
    }
    // Any readable message, "keepalive" included, shows the connection is alive.
    lastMessageAt_ = nowMs_();
    emit messageReceived(*message);
}

void SignallingClient::onClosed(int code, const QString& reason) {
    AppLog::logger().debug("Closed by server [{} => {}]!", code, reason.toStdString());
    connectStartedAt_.reset();
    setState(SignalingState::ConnectionClosed);
    emit closed(code, reason);
}

QCoro::Task<bool> SignallingClient::sendSignedSignal(QString type, Json data) {
    const QString ts = messageTimestamp(nowMs_() * 1000);
    const std::string input = signingInput(data, ts);
    QPointer<SignallingClient> self(this);
    const std::optional<QString> sign = co_await crypto_.signText(QString::fromStdString(input));
    if (!self) {
        co_return false;
    }
    if (!sign) {
        AppLog::logger().error("signalling: \"{}\" not sent, signing failed", type.toStdString());
        co_return false;
    }
    if (!socket_ || !socket_->isOpen()) {
        co_return false;
    }
    socket_->send(QByteArray::fromStdString(signedMessageText(type, data, ts, *sign)));
    co_return true;
}

QCoro::Task<std::optional<Json>> SignallingClient::requestTurnCredential() {
    QNetworkRequest request(endpoints_.turnUrl);
    request.setSslConfiguration(endpoints_.tls);
    request.setTransferTimeout(kTurnTimeoutMs);
    QPointer<SignallingClient> self(this);
    QNetworkReply* reply = network_.get(request);
    co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(kTurnTimeoutMs));
    if (!self) {
        co_return std::nullopt;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    if (!reply->isFinished()) {
        reply->abort();
        AppLog::logger().warn("TURN credentials: no answer in time");
        co_return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        AppLog::logger().warn("TURN credentials: {}", reply->errorString().toStdString());
        co_return std::nullopt;
    }
    BoundedJson answer = parseBoundedJson(reply->readAll());
    if (!answer.ok() || !answer.value.is_object()) {
        AppLog::logger().warn("TURN credentials: the answer is not a JSON object{}",
                              answer.ok() ? "" : ": " + answer.faultText());
        co_return std::nullopt;
    }
    co_return std::move(answer.value);
}

QCoro::Task<> SignallingClient::fetchTurnCredential() {
    turnRequestPending_ = true;
    QPointer<SignallingClient> self(this);
    std::optional<Json> answer = co_await requestTurnCredential();
    if (!self) {
        co_return;
    }
    turnRequestPending_ = false;
    if (!answer) {
        co_return;
    }
    Json config = iceConfigFrom(*answer);
    // An answer that names no server is not kept: a later tick asks again.
    if (!namesIceServer(config)) {
        AppLog::logger().warn("TURN credentials: the answer names no server");
        co_return;
    }
    turnRefreshAtMs_ = turnRefreshAt(*answer, nowMs_());
    turnAnswer_ = std::move(answer);
    iceConfig_ = std::move(config);
}

bool SignallingClient::turnCredentialsDue() const {
    return !turnAnswer_ || (turnRefreshAtMs_ && nowMs_() >= *turnRefreshAtMs_);
}

QCoro::Task<Json> SignallingClient::peerConnectionConfiguration() {
    QPointer<SignallingClient> self(this);
    // Credentials past their renewal time (the watchdog had no chance to renew them, after a
    // suspend say) may no longer open a relay: new ones first.
    if (turnAnswer_ && turnCredentialsDue() && !turnRequestPending_) {
        co_await fetchTurnCredential();
        if (!self) {
            co_return Json();
        }
    }
    Json configuration = iceConfig_;
    configuration["sdpSemantics"] = "unified-plan";
    configuration["iceTransportPolicy"] = endpoints_.iceTransportPolicy.toStdString();
    co_return configuration;
}

void SignallingClient::setState(SignalingState state) {
    if (state_ == state) {
        return;
    }
    state_ = state;
    emit stateChanged();
}

}  // namespace app
