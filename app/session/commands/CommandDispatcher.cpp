#include "app/session/commands/CommandDispatcher.h"

#include "app/core/device/permissions/DevicePermissions.h"
#include "app/core/json/BoundedJson.h"
#include "app/core/logging/AppLog.h"

namespace app {

namespace {

// The command without its data: enough to name it in a log line.
ChannelCommand withoutData(const ChannelCommand& command) {
    return ChannelCommand{command.type, command.cmd, std::nullopt, command.version};
}

}  // namespace

CommandDispatcher::CommandDispatcher(std::function<bool()> isHost,
                                     PermissionGateLinks permissionLinks)
    : isHost_(std::move(isHost)), permissions_(std::move(permissionLinks)) {
    handle(CommandKind::CheckPermission,
           atOnce([this](const RoutedCommand& command) { checkPermission(command); }));
}

void CommandDispatcher::handle(CommandKind kind, Handler handler) {
    handlers_[kind] = std::move(handler);
}

CommandDispatcher::Handler CommandDispatcher::atOnce(
    std::function<void(const RoutedCommand&)> carryOut) {
    // Runs to its end without suspending, so the captured function is used while it is alive.
    return [carryOut = std::move(carryOut)](RoutedCommand command) -> QCoro::Task<> {
        carryOut(command);
        co_return;
    };
}

CommandDispatcher::Handler CommandDispatcher::withData(std::function<void(const Json&)> carryOut) {
    return atOnce([carryOut = std::move(carryOut)](const RoutedCommand& command) {
        if (command.data) {
            carryOut(*command.data);
        }
    });
}

void CommandDispatcher::handleControlMessage(const QString& message) {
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
    dispatch(std::move(*routed));
}

void CommandDispatcher::handlePeerChannelMessage(const QString& message) {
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
    RoutedCommand info;
    info.kind = CommandKind::RemoteDeviceInfo;
    info.name = *name;
    if (!command->data->is_string()) {
        info.data = std::move(command->data);
        dispatch(std::move(info));
        return;
    }
    // The older form carries the record as JSON text.
    BoundedJson record = parseBoundedJson(command->data->get_ref<const std::string&>());
    if (!record.ok()) {
        AppLog::logger().warn("remoteDeviceInfo dropped: the record text is {}",
                              record.faultText());
        return;
    }
    info.data = std::move(record.value);
    dispatch(std::move(info));
}

QCoro::Task<> CommandDispatcher::dispatch(RoutedCommand command) {
    if (!command.debugLine.isEmpty() && AppLog::logger().should_log(spdlog::level::debug)) {
        if (command.kind == CommandKind::MouseInput && command.data) {
            AppLog::logger().debug("{}{}", command.debugLine.toStdString(), command.data->dump());
        } else {
            AppLog::logger().debug("{}", command.debugLine.toStdString());
        }
    }
    if (usesHostResources(command) && !(isHost_ && isHost_())) {
        AppLog::logger().debug("{}: only the host of a session carries this out",
                               command.name.toStdString());
        co_return;
    }
    if (const std::optional<std::string> flag = requiredPermission(command)) {
        if (!permissions_.require(QString::fromStdString(*flag))) {
            co_return;
        }
    }
    if (const std::optional<std::string> flag = silentlyRequiredPermission(command.kind)) {
        if (!permissions_.allows(QString::fromStdString(*flag))) {
            co_return;
        }
    }
    const auto it = handlers_.find(command.kind);
    if (it == handlers_.end()) {
        AppLog::logger().debug("{}: no handler, dropped", command.name.toStdString());
        co_return;
    }
    // A copy: the task may outlive a change of the table.
    const Handler handler = it->second;
    co_await handler(std::move(command));
}

void CommandDispatcher::checkPermission(const RoutedCommand& command) {
    if (const std::optional<QString> item = dataText(command, "item");
        item && isDevicePermissionKey(item->toStdString())) {
        permissions_.require(*item);
    }
}

}  // namespace app
