/*
 * Decides whether a command may go ahead by looking up the device's permission record again on
 * each call. A refusal always sends a chat line, while promptOpen_ holds back further prompts
 * until answerPermissionPrompt clears it.
 */
#include "app/session/commands/PermissionGate.h"

#include "app/core/device/permissions/DevicePermissions.h"

namespace app {

const QString PermissionGate::kPermissionMissing =
    QStringLiteral("远程设备没有打开相应权限，请先让远程设备打开权限");

PermissionGate::PermissionGate(PermissionGateLinks links, QObject* parent)
    : QObject(parent), links_(std::move(links)) {}

bool PermissionGate::allows(const QString& flag) const {
    const std::optional<Json>& permission = links_.devicePermission();
    return permission && permissionOn(*permission, flag.toStdString());
}

bool PermissionGate::require(const QString& flag) {
    if (allows(flag)) {
        return true;
    }
    links_.sendChatLine(kPermissionMissing);
    if (!promptOpen_) {
        // Set before the signal: a slot that calls require again during the emit then raises no
        // second prompt.
        promptOpen_ = true;
        emit permissionPromptRequested(flag);
    }
    return false;
}

void PermissionGate::requestPermissionCheck(const QString& flag) {
    Json data = Json::object();
    data["item"] = flag.toStdString();
    links_.sendCommand(QStringLiteral("system"), QStringLiteral("checkPermission"), data);
}

void PermissionGate::answerPermissionPrompt(bool openPanel) {
    // Either answer ends the prompt.
    promptOpen_ = false;
    if (openPanel) {
        emit permissionPanelRequested();
    }
}

}  // namespace app
