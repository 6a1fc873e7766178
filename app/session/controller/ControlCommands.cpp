// The command protocol of a session: sending on the control channel, the two receivers, the
// dispatcher with its role rule and permission gate, the peer's device information and the small
// handlers of the screen share and the video settings.
#include <qcoro/qcorosignal.h>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include "app/core/api/Endpoints.h"
#include "app/core/json/BoundedJson.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/pages/device/permission/DevicePermissions.h"
#include "app/session/controller/SessionController.h"
#include "app/session/host/HostInputRules.h"

namespace app {

namespace {

const QString kPermissionMissing =
    QStringLiteral("远程设备没有打开相应权限，请先让远程设备打开权限");

// The command without its data: enough to name it in a log line.
ChannelCommand withoutData(const ChannelCommand& command) {
    return ChannelCommand{command.type, command.cmd, std::nullopt, command.version};
}

std::optional<QString> textAt(const std::optional<Json>& data, const char* key) {
    if (!data || !data->is_object()) {
        return std::nullopt;
    }
    const auto it = data->find(key);
    if (it == data->end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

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

void SessionController::handleControlMessage(const QString& message) {
    QString error;
    std::optional<ChannelCommand> command = parseChannelCommand(message, &error);
    if (!command) {
        AppLog::logger().warn("control message dropped ({} characters): {}", message.size(),
                              error.toStdString());
        return;
    }
    // The names stay for the log line; the data moves on to the command.
    const ChannelCommand names = withoutData(*command);
    std::optional<RoutedCommand> routed = routeCommand(std::move(*command));
    // Pointer events come many times a second: their log text is built only when it is logged.
    if (AppLog::logger().should_log(spdlog::level::debug)) {
        AppLog::logger().debug("Received message: {}",
                               loggableMessage(message, names, routed).toStdString());
    }
    if (!routed) {
        AppLog::logger().error("unkown type.");
        return;
    }
    if (!routed->dataError.isEmpty()) {
        AppLog::logger().warn("control message {}: data text dropped: {}",
                              routed->name.toStdString(), routed->dataError.toStdString());
    }
    dispatchCommand(std::move(*routed));
}

void SessionController::handlePeerChannelMessage(const QString& message) {
    QString error;
    std::optional<ChannelCommand> command = parseChannelCommand(message, &error);
    if (!command) {
        AppLog::logger().warn("peer channel message dropped ({} characters): {}", message.size(),
                              error.toStdString());
        return;
    }
    // Routed by name only, for the log's privacy rule: the data is not needed for that.
    AppLog::logger().info(
        "Received message: {}",
        loggableMessage(message, *command, routeCommand(withoutData(*command))).toStdString());
    const bool version2 = command->version == kChannelCommandVersion;
    const std::optional<QString>& name = version2 ? command->cmd : command->type;
    if (name != QStringLiteral("remoteDeviceInfo") || !command->data) {
        return;  // everything else travels on the other channel
    }
    AppLog::logger().debug("remoteDeviceInfo");
    if (!command->data->is_string()) {
        applyRemoteDeviceInfo(*command->data);
        return;
    }
    // The older form carries the record as JSON text.
    const BoundedJson record = parseBoundedJson(command->data->get_ref<const std::string&>());
    if (!record.ok()) {
        AppLog::logger().warn("remoteDeviceInfo dropped: the record text is {}",
                              record.faultText());
        return;
    }
    applyRemoteDeviceInfo(record.value);
}

QCoro::Task<> SessionController::dispatchCommand(RoutedCommand command) {
    if (!command.debugLine.isEmpty() && AppLog::logger().should_log(spdlog::level::debug)) {
        if (command.kind == CommandKind::MouseInput && command.data) {
            AppLog::logger().debug("{}{}", command.debugLine.toStdString(), command.data->dump());
        } else {
            AppLog::logger().debug("{}", command.debugLine.toStdString());
        }
    }
    // Only the host of a session lends its screen, camera, input or power to the peer.
    if (usesHostResources(command) && callRole_ != CallRole::Called) {
        AppLog::logger().debug("{}: only the host of a session carries this out",
                               command.name.toStdString());
        co_return;
    }
    if (const std::optional<std::string> flag = requiredPermission(command.kind)) {
        if (!requirePermission(QString::fromStdString(*flag))) {
            co_return;
        }
    }
    const std::optional<Json>& data = command.data;
    switch (command.kind) {
        case CommandKind::StartScreen:
            co_await startRequestedMedia(command, QStringLiteral("screen"));
            break;
        case CommandKind::StartCamera:
            co_await startRequestedMedia(command, QStringLiteral("camera"));
            break;
        case CommandKind::StopScreen:
            co_await stopScreenShare();
            break;
        case CommandKind::StopCamera:
            co_await stopCamera();
            break;
        case CommandKind::ToggleCamera:
            co_await switchCamera();
            break;
        case CommandKind::ShowPeerVideo:
            panel_->hideOverlays();
            panel_->setRemoteVideoShown(true);
            break;
        case CommandKind::StartAudio:
            co_await startAudio();
            break;
        case CommandKind::StopAudio:
            co_await stopAudio();
            break;
        case CommandKind::CheckPermission:
            if (const std::optional<QString> item = textAt(data, "item");
                item && isDevicePermissionKey(item->toStdString())) {
                requirePermission(*item);
            }
            break;
        case CommandKind::RemoteDeviceInfo:
            if (data) {
                applyRemoteDeviceInfo(*data);
            }
            break;
        case CommandKind::SetVideoSize:
            if (const std::optional<QString> size = textAt(data, "videoSize")) {
                co_await applyVideoSize(*size);
            }
            break;
        case CommandKind::SetVideoFps:
            if (const std::optional<QString> fps = textAt(data, "videoFPS")) {
                co_await applyVideoFps(*fps);
            }
            break;
        case CommandKind::ScreenSize:
            if (data) {
                panel_->applyRemoteScreenSize(*data);
            }
            break;
        case CommandKind::ChatMessage:
            if (data) {
                receiveChatMessage(*data);
            }
            break;
        case CommandKind::MouseInput:
            if (data && hasDevicePermission(QStringLiteral("allowMouseKeyboard"))) {
                executeMouseInput(*data);
            }
            break;
        case CommandKind::KeyInput:
            if (data && hasDevicePermission(QStringLiteral("allowMouseKeyboard"))) {
                executeKeyInput(*data, command.keyText);
            }
            break;
        case CommandKind::ClipboardData:
            if (const std::optional<QString> text = textAt(data, "clipboardData")) {
                applyRemoteClipboard(*text);
            }
            break;
        case CommandKind::PowerDown:
            co_await powerOffMachine();
            break;
        case CommandKind::Reboot:
            co_await rebootMachine();
            break;
        case CommandKind::LockScreen:
            co_await lockWorkstation();
            break;
        case CommandKind::File:
            if (fileCommandHandler) {
                fileCommandHandler(command);
            } else {
                AppLog::logger().debug("{}: no file transfer", command.name.toStdString());
            }
            break;
        case CommandKind::StartShell:
        case CommandKind::ShellInput:
        case CommandKind::TerminalOutput:
            // The remote shell is not part of this build yet.
            AppLog::logger().debug("{}: no shell", command.name.toStdString());
            break;
        case CommandKind::Nothing:
            break;
    }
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

QCoro::Task<> SessionController::sendLocalMedia(QString kind) {
    QPointer<SessionController> self(this);
    // On a desktop the media start at once (the wait for background execution is a phone's).
    if (!co_await shareThroughHostService(kind) || !self) {
        co_return;  // the local user said no, or there is nothing to capture
    }
    const std::optional<LocalStream>& stream =
        kind == QLatin1String("screen") ? screenStream_ : cameraStream_;
    if (!videoSenderSends(stream)) {
        notify(QStringLiteral("提示"), kind == QLatin1String("screen")
                                           ? QStringLiteral("无法发送本地桌面")
                                           : QStringLiteral("无法打开本地摄像头"));
        co_return;
    }
    // The peer shows what arrives only once there is something to show.
    sendChannelCommand(QStringLiteral("screen"), QStringLiteral("getScreen"),
                       Json(kind == QLatin1String("screen") ? "_sendScreen" : "_sendCamera"));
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

bool SessionController::hasDevicePermission(const QString& flag) const {
    const std::optional<Json>& permission = appController_.devicePermission();
    return permission && permissionOn(*permission, flag.toStdString());
}

bool SessionController::requirePermission(const QString& flag) {
    if (hasDevicePermission(flag)) {
        return true;
    }
    sendSystemChatLine(kPermissionMissing);
    if (!permissionPromptOpen_) {
        permissionPromptOpen_ = true;
        emit permissionPromptRequested(flag);
    }
    return false;
}

void SessionController::answerPermissionPrompt(bool openPanel) {
    permissionPromptOpen_ = false;
    if (openPanel) {
        panel_->hideOverlays();
        panel_->setPermissionsVisible(true);
    }
}

void SessionController::requestPermissionCheck(const QString& flag) {
    Json data = Json::object();
    data["item"] = flag.toStdString();
    sendChannelCommand(QStringLiteral("system"), QStringLiteral("checkPermission"), data);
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
                self->menu_->addRemoteOsMenuItems();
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

void SessionController::sendSystemChatLine(const QString& text) {
    const ChatMessage line = systemChatLine(selfId_, peerId_, nowMs_(), text);
    sendChannelCommand(QStringLiteral("chat"), QStringLiteral("newMessage"), chatMessageJson(line));
}

void SessionController::receiveChatMessage(const Json& data) {
    const std::optional<ChatMessage> message = readChatMessage(data);
    if (!message) {
        AppLog::logger().debug("newMessage: not a chat message");
        return;
    }
    notify(QStringLiteral("收到消息"), message->content);
    chatMessages_.prepend(*message);
    refresh();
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
    panel_->setCaptureSize(CaptureSize{parsed->width(), parsed->height()});
    AppLog::logger().debug("selectVideoSize");
    co_await restartScreenShare();
}

QCoro::Task<> SessionController::applyVideoFps(QString fps) {
    if (!parseVideoFps(fps)) {
        AppLog::logger().debug("setVideoFPS refused: {}", fps.toStdString());
        co_return;
    }
    panel_->setVideoFps(fps.trimmed());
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

}  // namespace app
