// The command protocol of a session: sending on the control channel, the handlers this controller
// registers on the command dispatcher, sharing this side's media on request and the peer's device
// information.
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/session/controller/SessionController.h"
#include "app/session/controller/SessionNotices.h"

namespace app {

namespace {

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
    commands.handle(CommandKind::StopScreen, [this](const RoutedCommand&) {
        // The running host service keeps its screen capture for the next session.
        return localMedia_->stopScreenShare(hostService_->serviceIsOpen());
    });
    commands.handle(CommandKind::StopCamera,
                    [this](const RoutedCommand&) { return localMedia_->stopCamera(); });
    commands.handle(CommandKind::ToggleCamera,
                    [this](const RoutedCommand&) { return localMedia_->switchCamera(); });
    commands.handle(CommandKind::ShowPeerVideo, atOnce([this](const RoutedCommand&) {
                        panel_->hideOverlays();
                        panel_->setRemoteVideoShown(true);
                    }));
    commands.handle(CommandKind::StartAudio,
                    [this](const RoutedCommand&) { return localMedia_->startAudio(); });
    commands.handle(CommandKind::StopAudio,
                    [this](const RoutedCommand&) { return localMedia_->stopAudio(); });
    commands.handle(CommandKind::RemoteDeviceInfo,
                    withData([this](const Json& data) { applyRemoteDeviceInfo(data); }));
    commands.handle(CommandKind::SetVideoSize, [this](RoutedCommand command) -> QCoro::Task<> {
        if (const std::optional<QString> size = dataText(command, "videoSize")) {
            co_await localMedia_->applyVideoSize(*size);
        }
    });
    commands.handle(CommandKind::SetVideoFps, [this](RoutedCommand command) -> QCoro::Task<> {
        if (const std::optional<QString> fps = dataText(command, "videoFPS")) {
            co_await localMedia_->applyVideoFps(*fps);
        }
    });
    commands.handle(CommandKind::ScreenSize,
                    withData([this](const Json& data) { panel_->applyRemoteScreenSize(data); }));
    commands.handle(CommandKind::ChatMessage,
                    withData([this](const Json& data) { chat_->receiveChatMessage(data); }));
    commands.handle(CommandKind::MouseInput,
                    withData([this](const Json& data) { hostActions_->executeMouseInput(data); }));
    commands.handle(CommandKind::KeyInput, atOnce([this](const RoutedCommand& command) {
                        if (command.data) {
                            hostActions_->executeKeyInput(*command.data, command.keyText);
                        }
                    }));
    commands.handle(
        CommandKind::ClipboardData, atOnce([this](const RoutedCommand& command) {
            if (const std::optional<QString> text = dataText(command, "clipboardData")) {
                hostActions_->applyRemoteClipboard(*text);
            }
        }));
    commands.handle(CommandKind::TerminalOutput,
                    withData([this](const Json& data) { terminal_->receiveOutput(data); }));
    commands.handle(CommandKind::File, [this](RoutedCommand command) {
        return files_->handleCommand(std::move(command));
    });
    commands.handle(CommandKind::StartShell,
                    atOnce([this](const RoutedCommand&) { shell_->startShellServer(); }));
    commands.handle(CommandKind::ShellInput, atOnce([this](const RoutedCommand& command) {
                        if (const std::optional<QString> text = dataText(command, "shell")) {
                            shell_->writeInput(*text);
                        }
                    }));
    commands.handle(CommandKind::PowerDown,
                    [this](const RoutedCommand&) { return hostActions_->powerOffMachine(); });
    commands.handle(CommandKind::Reboot,
                    [this](const RoutedCommand&) { return hostActions_->rebootMachine(); });
    commands.handle(CommandKind::LockScreen,
                    [this](const RoutedCommand&) { return hostActions_->lockWorkstation(); });
    // The answer "open the permission panel" of the gate's prompt.
    QObject::connect(&commands.permissions(), &PermissionGate::permissionPanelRequested, this,
                     [this] {
                         panel_->hideOverlays();
                         panel_->setPermissionsVisible(true);
                     });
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
    const std::optional<LocalStream>& stream =
        kind == QLatin1String("screen") ? localMedia_->screenStream() : localMedia_->cameraStream();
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
    // Only the controlling side keeps the device it reached on its account: a host does not
    // take on the devices that connect to it.
    if (callRole_ == CallRole::Calling && appController_.loggedIn()) {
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

QCoro::Task<> SessionController::sendLocalDeviceInfo() {
    // The host shows its own password hash to the controller it lets in, so that device can
    // come back; a controller never hands the host a credential of its own.
    sendChannelCommand(QStringLiteral("system"), QStringLiteral("remoteDeviceInfo"),
                       writeRecord(makeOwnDeviceInfo(callRole_ == CallRole::Called)));
    co_return;
}

}  // namespace app
