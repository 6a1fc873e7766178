#include "app/session/controller/SessionController.h"

#include <qcoro/qcoronetworkreply.h>
#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "app/core/api/Endpoints.h"
#include "app/core/json/BoundedJson.h"
#include "app/core/logging/AppLog.h"
#include "app/core/platform/ChannelCall.h"
#include "app/core/root/Notifier.h"
#include "app/core/routing/ControllerRegistry.h"
#include "app/core/routing/Router.h"
#include "app/core/state/AppController.h"
#include "app/pages/device/registration/SystemFacts.h"
#include "app/session/crypto/AppCrypto.h"
#include "app/session/panel/ControlPanelRoute.h"
#include "app/session/signalling/IceConfig.h"
#include "app/session/signalling/TurnRefresh.h"

namespace app {

namespace {

Json noIceServers() {
    return Json{{"iceServers", Json::array()}};
}

// The platform's native calls (answered on Android only).
const QString kNativeChannel = QStringLiteral("telmora/native");

bool namesIceServer(const Json& iceConfig) {
    const auto servers = iceConfig.find("iceServers");
    return servers != iceConfig.end() && servers->is_array() && !servers->empty();
}

}  // namespace

QString signalingStateText(SessionController::SignalingState state) {
    return state == SessionController::SignalingState::ConnectionOpen
               ? QStringLiteral("SignalingState.ConnectionOpen")
               : QStringLiteral("SignalingState.ConnectionClosed");
}

QString callRoleText(SessionController::CallRole role) {
    switch (role) {
        case SessionController::CallRole::Calling:
            return QStringLiteral("CallRole.Calling");
        case SessionController::CallRole::Called:
            return QStringLiteral("CallRole.Called");
        default:
            return QStringLiteral("CallRole.None");
    }
}

SessionController* findSessionController(ControllerRegistry& registry) {
    return registry.find<SessionController>();
}

Json SessionController::pcConstraints() {
    return Json{{"mandatory", Json::object()},
                {"optional", Json::array({Json{{"DtlsSrtpKeyAgreement", true}}})}};
}

Json SessionController::receiveOnConstraints() {
    return Json{{"mandatory", Json{{"OfferToReceiveAudio", true}, {"OfferToReceiveVideo", true}}},
                {"optional", Json::array()}};
}

Json SessionController::receiveOffConstraints() {
    return Json{{"mandatory", Json{{"OfferToReceiveAudio", false}, {"OfferToReceiveVideo", false}}},
                {"optional", Json::array()}};
}

SessionController::SessionController(Dependencies dependencies, Clock nowMs, SessionTiming timing,
                                     QObject* parent)
    : Controller(parent),
      appController_(dependencies.appController),
      crypto_(dependencies.crypto),
      api_(dependencies.api),
      messenger_(dependencies.messenger),
      notifier_(dependencies.notifier),
      endpoints_(std::move(dependencies.endpoints)),
      deviceInfo_(dependencies.deviceInfo ? std::move(dependencies.deviceInfo)
                                          : std::function<DeviceInfo()>(
                                                [] { return readDeviceInfo(readSystemFacts()); })),
      serviceWarningImage_(std::move(dependencies.serviceWarningImage)),
      nowMs_(nowMs ? std::move(nowMs) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })),
      timing_(timing),
      media_(dependencies.messenger),
      attemptLog_([this] { return nowMs_() * 1000; }),
      connPwdChecker_(dependencies.checkConnPwd ? nullptr : std::make_unique<ConnPwdChecker>()),
      checkConnPwd_(
          dependencies.checkConnPwd
              ? std::move(dependencies.checkConnPwd)
              : ConnPwdCheck([checker = connPwdChecker_.get()](QString pwd, QString hash) {
                    return checker->check(std::move(pwd), std::move(hash));
                })),
      iceConfig_(noIceServers()),
      hostInput_(std::move(dependencies.hostInput)),
      hostPointer_([this](const MouseArgs& call) {
          if (hostInput_) {
              hostInput_->mouseInput(call.mask, call.x, call.y);
          }
      }),
      processRunner_(dependencies.processRunner ? std::move(dependencies.processRunner)
                                                : std::make_shared<SystemProcessRunner>()) {
    platform_ = deviceInfo_().platform;
    media_.setTestSources(dependencies.mediaTestSources);
    RemoteInputSinks sinks;
    sinks.sendMouse = [this](const Json& data) {
        sendChannelCommand(QStringLiteral("mouse"), QStringLiteral("mouseInput"), data);
    };
    sinks.sendKey = [this](const Json& data) {
        sendChannelCommand(QStringLiteral("keyboard"), QStringLiteral("keyInput"), data);
    };
    remoteInput_ = std::make_unique<RemoteInputController>(std::move(sinks));
    chat_ = std::make_unique<SessionChat>(SessionChatLinks{
        .send =
            [this](const Json& message) {
                sendChannelCommand(QStringLiteral("chat"), QStringLiteral("newMessage"), message);
            },
        .notify = [this](const QString& title, const QString& text) { notify(title, text); },
        .selfId = [this] { return selfId_; },
        .peerId = [this] { return peerId_; },
        .nowMs = [this] { return nowMs_(); },
    });
    commands_ = std::make_unique<CommandDispatcher>(
        [this] { return callRole_ == CallRole::Called; },
        PermissionGateLinks{
            .devicePermission = [this]() -> const std::optional<Json>& {
                return appController_.devicePermission();
            },
            .sendChatLine = [this](const QString& text) { chat_->sendSystemLine(text); },
            .sendCommand = [this](const QString& type, const QString& cmd,
                                  const Json& data) { sendChannelCommand(type, cmd, data); },
        });
    wireCommands();
    QObject::connect(this, &Controller::refreshed, this, &SessionController::notifyMenuIfChanged);
    loadInputLibrary();
    lastMessageAt_ = nowMs_();
    watchdog_.setInterval(timing_.watchdogIntervalMs);
    QObject::connect(&watchdog_, &QTimer::timeout, this, [this] { connectSignalling(); });
    setupTimer_.setSingleShot(true);
    setupTimer_.setInterval(timing_.setupTimeoutMs);
    QObject::connect(&setupTimer_, &QTimer::timeout, this, [this] { onSetupTimeout(); });
}

SessionController::~SessionController() {
    // The socket's and the peer connection's callbacks point at this controller: silence them
    // before the members go.
    if (signallingSocket_) {
        signallingSocket_->onOpen = nullptr;
        signallingSocket_->onMessage = nullptr;
        signallingSocket_->onClose = nullptr;
    }
    if (peerConnection_) {
        peerConnection_->silence();
    }
    for (const auto& [id, session] : sessions_) {
        if (session->pc) {
            session->pc->silence();
        }
    }
}

void SessionController::startSignallingFor(const DeviceRecord& device) {
    selfId_ = QString::fromStdString(device.connId.value_or(std::string()));
    connPwd_ = QString::fromStdString(device.connPwd.value_or(std::string()));
    createId();
}

void SessionController::createId() {
    AppLog::logger().debug("createId");
    const DeviceRecord& device = appController_.thisDevice();
    // The registration hook may hand over a record that AppController does not hold yet; the
    // record's values win only when it has a device ID.
    if (device.connId && !device.connId->empty()) {
        selfId_ = QString::fromStdString(*device.connId);
        connPwd_ = QString::fromStdString(device.connPwd.value_or(std::string()));
    }
    // Started once per run: a second call must not add a timer or a connection.
    if (!watchdog_.isActive()) {
        connectSignalling();
        watchdog_.start();
    }
    refresh();
}

void SessionController::connectSignalling() {
    if (selfId_.isEmpty()) {
        // The server binds a connection to the ID announced in "new"; without one there is
        // nothing to announce.
        AppLog::logger().debug("signalling: no device ID yet, not connecting");
        return;
    }
    if (turnCredentialsDue() && !turnRequestPending_) {
        fetchTurnCredential();
    }
    if (!signallingSocket_) {
        signallingSocket_ =
            std::make_unique<SignallingSocket>(endpoints_.webSocketUrl, endpoints_.tls);
        signallingSocket_->onOpen = [this] { onSignallingOpen(); };
        signallingSocket_->onMessage = [this](const QByteArray& text) {
            onSignallingMessage(text);
        };
        signallingSocket_->onClose = [this](int code, const QString& reason) {
            onSignallingClosed(code, reason);
        };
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
    if (signalingState_ == SignalingState::ConnectionOpen) {
        if (now - lastMessageAt_ > kSilenceLimitMs) {
            AppLog::logger().debug("websocket连接检查超时");
            setSignalingState(SignalingState::ConnectionClosed);
            refresh();
        }
        return;
    }
    AppLog::logger().debug("signalingState: {}", signalingStateText(signalingState_).toStdString());
    startConnect();
}

void SessionController::startConnect() {
    connectStartedAt_ = nowMs_();
    // connect() replaces (and silences) any earlier connection of the socket.
    signallingSocket_->connect();
}

void SessionController::onSignallingOpen() {
    connectStartedAt_.reset();
    // The silence clock starts with the connection, so that a reconnect after a long silence is
    // not judged by the old connection's last message.
    lastMessageAt_ = nowMs_();
    setSignalingState(SignalingState::ConnectionOpen);
    refresh();
    AppLog::logger().debug("{}", signalingStateText(signalingState_).toStdString());

    Json hello = Json::object();
    hello["name"] = selfId_.toStdString();
    hello["id"] = selfId_.toStdString();
    hello["user_agent"] = "test";
    sendSignedSignal(QStringLiteral("new"), std::move(hello));
    announceOnline();
}

QCoro::Task<> SessionController::announceOnline() {
    DeviceRecord device = appController_.thisDevice();
    device.status = 1;
    appController_.setThisDevice(device);
    // The answer is not used.
    co_await api::updateDevice(api_, std::move(device));
}

void SessionController::onSignallingMessage(const QByteArray& text) {
    QString error;
    std::optional<ReceivedMessage> message = readMessage(text, &error);
    if (!message) {
        AppLog::logger().warn("signalling: unreadable message dropped ({} bytes): {}", text.size(),
                              error.toStdString());
        return;
    }
    // Any readable message, "keepalive" included, shows the connection is alive.
    lastMessageAt_ = nowMs_();
    if (!messageObserver) {
        handleSignallingMessage(std::move(*message));
        return;
    }
    handleSignallingMessage(*message);
    messageObserver(*message);
}

void SessionController::onSignallingClosed(int code, const QString& reason) {
    AppLog::logger().debug("Closed by server [{} => {}]!", code, reason.toStdString());
    connectStartedAt_.reset();
    setSignalingState(SignalingState::ConnectionClosed);
    refresh();
}

QCoro::Task<bool> SessionController::sendSignedSignal(QString type, Json data) {
    const QString ts = messageTimestamp(nowMs_() * 1000);
    const std::string input = signingInput(data, ts);
    QPointer<SessionController> self(this);
    const std::optional<QString> sign = co_await crypto_.signText(QString::fromStdString(input));
    if (!self) {
        co_return false;
    }
    if (!sign) {
        AppLog::logger().error("signalling: \"{}\" not sent, signing failed", type.toStdString());
        co_return false;
    }
    if (!signallingSocket_ || !signallingSocket_->isOpen()) {
        co_return false;
    }
    signallingSocket_->send(QByteArray::fromStdString(signedMessageText(type, data, ts, *sign)));
    co_return true;
}

QCoro::Task<std::optional<Json>> SessionController::requestTurnCredential() {
    QNetworkRequest request(endpoints_.turnUrl);
    request.setSslConfiguration(endpoints_.tls);
    request.setTransferTimeout(kTurnTimeoutMs);
    QPointer<SessionController> self(this);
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

QCoro::Task<> SessionController::fetchTurnCredential() {
    turnRequestPending_ = true;
    QPointer<SessionController> self(this);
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

bool SessionController::turnCredentialsDue() const {
    return !turnAnswer_ || (turnRefreshAtMs_ && nowMs_() >= *turnRefreshAtMs_);
}

void SessionController::attachRouter(Router* router) {
    router_ = router;
}

void SessionController::toggleMenu() {
    view_.menuVisible = !view_.menuVisible;
    AppLog::logger().debug("menuVisible: {}", view_.menuVisible);
    refresh();
}

void SessionController::endSession() {
    hangup();
}

void SessionController::endRemoteControl() {
    hangup();
    stopHostService();
}

void SessionController::reset() {
    callRole_ = CallRole::None;
    view_.reset();
    // The next session opens on the host's status layer, with no sticky key left on.
    view_.statusPanelVisible = true;
    remoteInput_->reset();
    hostPointer_.end();
    syncRemoteInput();
    lastSentClipboard_.reset();
    progress_ = 0.0;
}

QCoro::Task<> SessionController::hangup(QString skipBye) {
    AppLog::logger().debug("hangup");
    ++hangups_;
    QPointer<SessionController> self(this);
    setupTimer_.stop();
    // The connection is let go at once, so that a second hang-up (or the connection's own
    // "closed" event) finds nothing left to close.
    std::shared_ptr<PeerConnection> pc = std::move(peerConnection_);
    peerConnection_.reset();
    controlChannel_.reset();
    remoteVideoTrackId_.clear();
    std::shared_ptr<PeerSession> session = currentSession_;
    if (session) {
        session->pc.reset();
    }
    if (pc) {
        co_await releasePeerConnection(pc);
        if (!self) {
            co_return;
        }
    }
    videoSenderTrack_.clear();
    audioSenderTrack_.clear();
    // The microphone and the camera belong to the session: they stop with it, so that no
    // capture (and no camera light) stays on after it. The screen stays for the host service.
    co_await releaseStream(microphoneStream_);
    if (!self) {
        co_return;
    }
    co_await releaseStream(cameraStream_);
    if (!self) {
        co_return;
    }
    mediaStarted_ = false;
    microphoneOn_ = false;
    progress_ = 0.0;
    // One "bye" per session, however often it is hung up.
    if (skipBye != QLatin1String("yes") && session && !session->byeSent) {
        session->byeSent = true;
        co_await sendBye(session->sessionId);
        if (!self) {
            co_return;
        }
    }
    if (router_ && router_->currentRoute() == QLatin1String(kControlPanelRoute)) {
        router_->back();
    }
    reset();
    refresh();
}

void SessionController::endBeforeQuit(std::chrono::milliseconds bound) {
    // Nothing may reconnect or start a session while the program winds down.
    watchdog_.stop();
    setupTimer_.stop();
    QEventLoop loop;
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    // The loop may be gone (time is up) when the work finishes; the work may outlive this
    // controller when time is up.
    QCoro::Task<> ending = [](QPointer<SessionController> self,
                              QPointer<QEventLoop> waiting) -> QCoro::Task<> {
        if (self && (self->peerConnection_ || self->currentSession_)) {
            co_await self->hangup();
        }
        if (self && self->signallingSocket_) {
            co_await self->signallingSocket_->close(std::chrono::milliseconds(1000));
        }
        if (waiting) {
            waiting->quit();
        }
    }(this, &loop);
    if (!ending.isReady()) {
        loop.exec();
    }
}

QCoro::Task<> SessionController::releasePeerConnection(std::shared_ptr<PeerConnection> pc) {
    pc->silence();
    const MediaReply closed = co_await pc->close();
    if (!closed) {
        AppLog::logger().error("closing the peer connection failed: {}",
                               closed.error.toStdString());
    }
    const MediaReply disposed = co_await pc->dispose();
    if (!disposed) {
        AppLog::logger().error("releasing the peer connection failed: {}",
                               disposed.error.toStdString());
    }
}

QCoro::Task<telmora::MethodResult> SessionController::invokeNative(QString method,
                                                                   QVariantMap arguments) {
    telmora::MethodResult result =
        co_await callChannel(messenger_, kNativeChannel, method, arguments);
    if (!result.ok() && !result.isNotImplemented()) {
        AppLog::logger().error("{}", result.error().message.toStdString());
        co_return telmora::MethodResult::success();
    }
    co_return result;
}

void SessionController::notify(const QString& title, const QString& text) {
    if (notifier_) {
        notifier_->showSnack(title, text);
    }
}

void SessionController::setProgress(double progress) {
    progress_ = progress;
    refresh();
}

void SessionController::setSignalingState(SignalingState state) {
    if (signalingState_ == state) {
        return;
    }
    signalingState_ = state;
    emit signalingStateChanged();
}

}  // namespace app
