// The command protocol of a session: sending on the control channel, the two receivers, the
// dispatcher with its role rule and permission gate, the peer's device information and the fit
// of the peer's video.
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include "app/core/api/Endpoints.h"
#include "app/core/device/permissions/DevicePermissions.h"
#include "app/core/json/BoundedJson.h"
#include "app/core/json/JsonFields.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/session/controller/SessionController.h"
#include "app/session/controller/SessionNotices.h"
#include "app/session/host/HostInputRules.h"

namespace app {

namespace {

// The command without its data: enough to name it in a log line.
ChannelCommand withoutData(const ChannelCommand& command) {
    return ChannelCommand{command.type, command.cmd, std::nullopt, command.version};
}

std::optional<QString> textAt(const std::optional<Json>& data, const char* key) {
    return data ? textField(*data, key) : std::nullopt;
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
    if (!controlChannel()) {
        AppLog::logger().debug("dc1 is null");
        return;
    }
    // Not waited for; a message the channel refuses (too long for it, or the channel is gone)
    // is logged.
    sendAndLogRefusal(controlChannel(), encodeChannelCommand(type, cmd, data));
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
            // The running host service keeps its screen capture for the next session.
            co_await localMedia_->stopScreenShare(hostService_->serviceIsOpen());
            break;
        case CommandKind::StopCamera:
            co_await localMedia_->stopCamera();
            break;
        case CommandKind::ToggleCamera:
            co_await localMedia_->switchCamera();
            break;
        case CommandKind::ShowPeerVideo:
            panel_->hideOverlays();
            panel_->setRemoteVideoShown(true);
            break;
        case CommandKind::StartAudio:
            co_await localMedia_->startAudio();
            break;
        case CommandKind::StopAudio:
            co_await localMedia_->stopAudio();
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
                co_await localMedia_->applyVideoSize(*size);
            }
            break;
        case CommandKind::SetVideoFps:
            if (const std::optional<QString> fps = textAt(data, "videoFPS")) {
                co_await localMedia_->applyVideoFps(*fps);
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
                hostActions_->executeMouseInput(*data);
            }
            break;
        case CommandKind::KeyInput:
            if (data && hasDevicePermission(QStringLiteral("allowMouseKeyboard"))) {
                hostActions_->executeKeyInput(*data, command.keyText);
            }
            break;
        case CommandKind::ClipboardData:
            if (const std::optional<QString> text = textAt(data, "clipboardData")) {
                hostActions_->applyRemoteClipboard(*text);
            }
            break;
        case CommandKind::PowerDown:
            co_await hostActions_->powerOffMachine();
            break;
        case CommandKind::Reboot:
            co_await hostActions_->rebootMachine();
            break;
        case CommandKind::LockScreen:
            co_await hostActions_->lockWorkstation();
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
        co_await localMedia_->startMediaAndOffer(kind);
    } else {
        co_await shareThroughHostService(kind);
    }
}

QCoro::Task<bool> SessionController::shareThroughHostService(QString kind) {
    QPointer<SessionController> self(this);
    // At once when the service is on already.
    const bool on = co_await hostService_->startAndWait(HostService::Start::AskWhenWarned);
    if (!self) {
        co_return false;
    }
    if (!on) {
        // A cancelled warning or a failed capture: nothing is shared.
        AppLog::logger().debug("the host service is off: nothing is shared");
        co_return false;
    }
    co_await localMedia_->startMediaAndOffer(kind);
    co_return true;
}

QCoro::Task<> SessionController::sendLocalMedia(QString kind) {
    QPointer<SessionController> self(this);
    // On a desktop the media start at once (the wait for background execution is a phone's).
    if (!co_await shareThroughHostService(kind) || !self) {
        co_return;  // the local user said no, or there is nothing to capture
    }
    const std::optional<LocalStream>& stream = kind == QLatin1String("screen")
                                                   ? localMedia_->screenStream()
                                                   : localMedia_->cameraStream();
    if (!localMedia_->videoSenderSends(stream)) {
        notify(session_notices::kTipTitle, kind == QLatin1String("screen")
                                               ? session_notices::kScreenNotSent
                                               : session_notices::kCameraNotOpened);
        co_return;
    }
    // The peer shows what arrives only once there is something to show.
    sendChannelCommand(QStringLiteral("screen"), QStringLiteral("getScreen"),
                       Json(kind == QLatin1String("screen") ? "_sendScreen" : "_sendCamera"));
}

bool SessionController::hasDevicePermission(const QString& flag) const {
    const std::optional<Json>& permission = appController_.devicePermission();
    return permission && permissionOn(*permission, flag.toStdString());
}

bool SessionController::requirePermission(const QString& flag) {
    if (hasDevicePermission(flag)) {
        return true;
    }
    sendSystemChatLine(session_notices::kPermissionMissing);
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
    notify(session_notices::kChatReceivedTitle, message->content);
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

}  // namespace app
