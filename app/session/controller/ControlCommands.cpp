// The command protocol of a session: sending on the control channel, the handlers this controller
// registers on the command dispatcher, the peer's device information and the small handlers of the
// screen share and the video settings.
#include <qcoro/qcorosignal.h>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include "app/core/api/Endpoints.h"
#include "app/core/json/BoundedJson.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/session/controller/SessionController.h"
#include "app/session/host/HostInputRules.h"
#include "app/session/panel/VideoFit.h"

namespace app {

namespace {

// The first video track of a capture stream.
std::optional<QString> firstVideoTrack(const std::optional<LocalStream>& stream) {
    if (!stream) {
        return std::nullopt;
    }
    const std::vector<LocalTrack> tracks = stream->tracksOfKind(QStringLiteral("video"));
    if (tracks.empty()) {
        return std::nullopt;
    }
    return tracks.front().trackId;
}

QCoro::Task<> sendAndLogRefusal(std::shared_ptr<DataChannel> channel, QString text) {
    const MediaReply sent = co_await channel->sendText(std::move(text));
    if (!sent) {
        AppLog::logger().error("control command not sent: {}", sent.error.toStdString());
    }
}

}  // namespace

void SessionController::sendChannelCommand(const QString& type, const QString& cmd,
                                           const Json& data) {
    if (!controlChannel_) {
        AppLog::logger().debug("dc1 is null");
        return;
    }
    // Not waited for; a message the channel refuses (too long for it, or the channel is gone)
    // is logged.
    sendAndLogRefusal(controlChannel_, encodeChannelCommand(type, cmd, data));
}

void SessionController::wireCommands() {
    CommandDispatcher& commands = *commands_;
    const auto atOnce = &CommandDispatcher::atOnce;
    const auto withData = &CommandDispatcher::withData;
    commands.handle(CommandKind::StartScreen, [this](RoutedCommand command) {
        return startRequestedMedia(std::move(command), QStringLiteral("screen"));
    });
    commands.handle(CommandKind::StartCamera, [this](RoutedCommand command) {
        return startRequestedMedia(std::move(command), QStringLiteral("camera"));
    });
    commands.handle(CommandKind::StopScreen,
                    [this](const RoutedCommand&) { return stopScreenShare(); });
    commands.handle(CommandKind::StopCamera, [this](const RoutedCommand&) { return stopCamera(); });
    commands.handle(CommandKind::ToggleCamera,
                    [this](const RoutedCommand&) { return switchCamera(); });
    commands.handle(CommandKind::ShowPeerVideo, atOnce([this](const RoutedCommand&) {
                        hideOverlays();
                        view_.remoteVideoShown = true;
                        refresh();
                    }));
    commands.handle(CommandKind::StartAudio, [this](const RoutedCommand&) { return startAudio(); });
    commands.handle(CommandKind::StopAudio, [this](const RoutedCommand&) { return stopAudio(); });
    commands.handle(CommandKind::RemoteDeviceInfo,
                    withData([this](const Json& data) { applyRemoteDeviceInfo(data); }));
    commands.handle(CommandKind::SetVideoSize, [this](RoutedCommand command) -> QCoro::Task<> {
        if (const std::optional<QString> size = dataText(command, "videoSize")) {
            co_await applyVideoSize(*size);
        }
    });
    commands.handle(CommandKind::SetVideoFps, [this](RoutedCommand command) -> QCoro::Task<> {
        if (const std::optional<QString> fps = dataText(command, "videoFPS")) {
            co_await applyVideoFps(*fps);
        }
    });
    commands.handle(CommandKind::ScreenSize,
                    withData([this](const Json& data) { applyRemoteScreenSize(data); }));
    commands.handle(CommandKind::ChatMessage,
                    withData([this](const Json& data) { chat_->receive(data); }));
    commands.handle(CommandKind::MouseInput,
                    withData([this](const Json& data) { executeMouseInput(data); }));
    commands.handle(CommandKind::KeyInput, atOnce([this](const RoutedCommand& command) {
                        if (command.data) {
                            executeKeyInput(*command.data, command.keyText);
                        }
                    }));
    commands.handle(
        CommandKind::ClipboardData, atOnce([this](const RoutedCommand& command) {
            if (const std::optional<QString> text = dataText(command, "clipboardData")) {
                applyRemoteClipboard(*text);
            }
        }));
    commands.handle(CommandKind::PowerDown,
                    [this](const RoutedCommand&) { return powerOffMachine(); });
    commands.handle(CommandKind::Reboot, [this](const RoutedCommand&) { return rebootMachine(); });
    commands.handle(CommandKind::LockScreen,
                    [this](const RoutedCommand&) { return lockWorkstation(); });
    // The answer "open the permission panel" of the gate's prompt.
    QObject::connect(&commands.permissions(), &PermissionGate::permissionPanelRequested, this,
                     [this] {
                         hideOverlays();
                         view_.permissionsVisible = true;
                         refresh();
                     });
}

QCoro::Task<> SessionController::startRequestedMedia(RoutedCommand command, QString kind) {
    if (command.serviceStart == ServiceStartRule::None) {
        co_await startMediaAndOffer(kind);
    } else {
        co_await shareThroughHostService(kind);
    }
}

QCoro::Task<bool> SessionController::shareThroughHostService(QString kind) {
    QPointer<SessionController> self(this);
    // At once when the service is on already.
    const bool on = co_await startHostServiceAndWait(ServiceStart::AskWhenWarned);
    if (!self) {
        co_return false;
    }
    if (!on) {
        // A cancelled warning or a failed capture: nothing is shared.
        AppLog::logger().debug("the host service is off: nothing is shared");
        co_return false;
    }
    co_await startMediaAndOffer(kind);
    co_return true;
}

QCoro::Task<bool> SessionController::startHostServiceAndWait(ServiceStart mode) {
    if (serviceIsOpen_) {
        co_return true;
    }
    QPointer<SessionController> self(this);
    const quint64 settledBefore = serviceStartsSettled_;
    co_await startHostService(mode);
    if (!self) {
        co_return false;
    }
    if (serviceStartsSettled_ == settledBefore) {
        co_await qCoro(this, &SessionController::serviceStartSettled);
    }
    co_return serviceIsOpen_;
}

void SessionController::hideOverlays() {
    view_.statusPanelVisible = false;
    view_.chatVisible = false;
    view_.transferListVisible = false;
    view_.fileManagerVisible = false;
    view_.terminalVisible = false;
    view_.permissionsVisible = false;
    view_.remoteVideoShown = false;
    refresh();
}

void SessionController::applyRemoteDeviceInfo(const Json& data) {
    if (!data.is_object()) {
        AppLog::logger().warn("remoteDeviceInfo dropped: not a JSON object");
        return;
    }
    auto [record, error] = readRecord<DeviceRecord>(data);
    if (!record) {
        AppLog::logger().warn("remoteDeviceInfo dropped: not a device record: {}", error);
        return;
    }
    peerDeviceInfo_ = std::move(*record);
    if (appController_.loggedIn()) {
        AppLog::logger().debug("{}", appController_.loggedIn());
        bindPeerToAccount(peerDeviceInfo_);
    }
    if (callRole_ == CallRole::Calling) {
        QPointer<SessionController> self(this);
        QTimer::singleShot(timing_.remoteOsMenuDelayMs, this, [self] {
            if (self) {
                self->addRemoteOsMenuItems();
            }
        });
    }
    refresh();
}

QCoro::Task<> SessionController::bindPeerToAccount(DeviceRecord peer) {
    QPointer<SessionController> self(this);
    co_await api::createMyDevice(api_, std::move(peer), QStringLiteral("called"));
    if (self) {
        emit peerBoundToAccount();
    }
}

QCoro::Task<> SessionController::sendLocalDeviceInfo() {
    // The host shows its own password hash to the controller it lets in, so that device can
    // come back; a controller never hands the host a credential of its own.
    sendChannelCommand(QStringLiteral("system"), QStringLiteral("remoteDeviceInfo"),
                       writeRecord(makeOwnDeviceInfo(callRole_ == CallRole::Called)));
    co_return;
}

QCoro::Task<> SessionController::stopScreenShare() {
    AppLog::logger().debug("stop stopScreen");
    QPointer<SessionController> self(this);
    co_await detachVideoSenderFrom(screenStream_);
    if (!self) {
        co_return;
    }
    // The running host service keeps its screen capture for the next session.
    if (!serviceIsOpen_) {
        co_await releaseStream(screenStream_);
        if (!self) {
            co_return;
        }
    }
    refresh();
}

QCoro::Task<> SessionController::stopCamera() {
    QPointer<SessionController> self(this);
    co_await detachVideoSenderFrom(cameraStream_);
    if (!self) {
        co_return;
    }
    co_await releaseStream(cameraStream_);
    if (!self) {
        co_return;
    }
    refresh();
}

bool SessionController::videoSenderSends(const std::optional<LocalStream>& stream) const {
    const std::optional<QString> track = firstVideoTrack(stream);
    return track && *track == videoSenderTrack_;
}

QCoro::Task<> SessionController::detachVideoSenderFrom(const std::optional<LocalStream>& stream) {
    std::shared_ptr<PeerConnection> pc = peerConnection_;
    if (!videoSenderSends(stream) || !pc) {
        co_return;
    }
    QPointer<SessionController> self(this);
    const MediaReply detached = co_await pc->setSenderTrack(QStringLiteral("video"), std::nullopt);
    if (!self) {
        co_return;
    }
    if (!detached) {
        AppLog::logger().error("stopping the video sender: {}", detached.error.toStdString());
    }
    videoSenderTrack_.clear();
}

QCoro::Task<> SessionController::switchCamera() {
    const std::optional<QString> trackId = firstVideoTrack(cameraStream_);
    if (!trackId) {
        AppLog::logger().error("Stream is not initialized");
        co_return;
    }
    const MediaReply switched = co_await media_.switchCamera(*trackId);
    if (!switched) {
        AppLog::logger().error("switching the camera: {}", switched.error.toStdString());
    }
}

QCoro::Task<> SessionController::applyVideoSize(QString size) {
    const std::optional<QSize> parsed = parseVideoSize(size);
    if (!parsed) {
        AppLog::logger().debug("setVideoSize refused: {}", size.toStdString());
        co_return;
    }
    video_.captureSize = CaptureSize{parsed->width(), parsed->height()};
    AppLog::logger().debug("selectVideoSize");
    co_await restartScreenShare();
}

QCoro::Task<> SessionController::applyVideoFps(QString fps) {
    if (!parseVideoFps(fps)) {
        AppLog::logger().debug("setVideoFPS refused: {}", fps.toStdString());
        co_return;
    }
    video_.videoFps = fps.trimmed();
    co_await restartScreenShare();
}

QCoro::Task<> SessionController::restartScreenShare() {
    QPointer<SessionController> self(this);
    co_await startScreenStream();
    if (!self) {
        co_return;
    }
    co_await startMediaAndOffer(QStringLiteral("screen"));
}

void SessionController::applyRemoteScreenSize(const Json& data) {
    const std::optional<QSizeF> size = remoteScreenSizeFrom(data);
    if (!size) {
        AppLog::logger().debug("screenSize ignored: {}", data.dump());
        return;
    }
    video_.remoteScreenWidth = size->width();
    video_.remoteScreenHeight = size->height();
    AppLog::logger().debug("{}", data.dump());
    AppLog::logger().debug("width:{}height:{}", video_.localViewWidth, video_.localViewHeight);
    fitRemoteVideo();
    refresh();
}

void SessionController::setLocalViewSize(double width, double height) {
    if (!(width > 0) || !(height > 0) ||
        width == video_.localViewWidth && height == video_.localViewHeight) {
        return;
    }
    video_.localViewWidth = width;
    video_.localViewHeight = height;
    fitRemoteVideo();
}

void SessionController::fitRemoteVideo() {
    const FittedVideo fitted = fitVideo(video_.localViewWidth, video_.localViewHeight,
                                        video_.remoteScreenWidth, video_.remoteScreenHeight);
    AppLog::logger().debug(fitted.byHeight ? "本地高为标准" : "本地宽为标准");
    video_.videoScale = fitted.scale;
    video_.fittedVideoWidth = fitted.width;
    video_.fittedVideoHeight = fitted.height;
    syncRemoteInput();
    AppLog::logger().debug("setremoteVideo: width:{}height:{}", fitted.width, fitted.height);
    refresh();
}

void SessionController::toggleObserverMode() {
    view_.observerMode = !view_.observerMode;
    AppLog::logger().debug("observerMode: {}", view_.observerMode);
    syncRemoteInput();
    notify(QStringLiteral("提示"), view_.observerMode ? QStringLiteral("当前是观察者模式")
                                                      : QStringLiteral("当前是控制模式"));
    if (!view_.observerMode) {
        commands_->permissions().requestPermissionCheck(QStringLiteral("allowMouseKeyboard"));
    }
    refresh();
}

}  // namespace app
