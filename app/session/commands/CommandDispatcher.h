// Reads what the peer sends on the two control channels and hands each command to the part that
// carries it out, once it has passed the rules every command passes: only the host of a session
// lends its screen, camera, sound, shell, input or power; a command that needs a device permission
// goes through the permission gate; mouse and key input are dropped silently while input is not
// allowed. A command that no part handles is logged and dropped.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <map>

#include "app/session/commands/CommandRoutes.h"
#include "app/session/commands/PermissionGate.h"

namespace app {

class CommandDispatcher {
public:
    // Carries out one command. The dispatcher keeps a copy of the handler while its task runs, so
    // a handler's captures stay valid across its co_awaits; what they point at must guard itself.
    using Handler = std::function<QCoro::Task<>(RoutedCommand)>;

    // isHost: whether this side is the host of the current session.
    CommandDispatcher(std::function<bool()> isHost, PermissionGateLinks permissionLinks);

    // The part that carries out commands of this kind (a later call replaces an earlier one). The
    // dispatcher answers "checkPermission" itself, with its gate.
    void handle(CommandKind kind, Handler handler);
    // A handler that carries the command out before it returns.
    static Handler atOnce(std::function<void(const RoutedCommand&)> carryOut);
    // The same with the command's data; a command without data is dropped.
    static Handler withData(std::function<void(const Json&)> carryOut);

    // Text messages of the channel this side created (the peer sends its commands there).
    void handleControlMessage(const QString& message);
    // Text messages of the channel the peer created: only its device information counts.
    void handlePeerChannelMessage(const QString& message);
    // Carries out one command; the role rule, the permission gate and the input gate apply.
    QCoro::Task<> dispatch(RoutedCommand command);

    PermissionGate& permissions() { return permissions_; }

private:
    void checkPermission(const RoutedCommand& command);

    std::function<bool()> isHost_;
    PermissionGate permissions_;
    std::map<CommandKind, Handler> handlers_;
};

}  // namespace app
