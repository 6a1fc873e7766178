// The gate in front of what a peer asks of this device: a command that needs a device permission
// goes ahead only while its flag is on. When it is off the peer is told in a chat line and this
// device's user is asked whether to open the permission panel, one prompt at a time.
#pragma once

#include <qqmlintegration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// Every link is required.
struct PermissionGateLinks {
    // This device's permission record (nothing while none is loaded: every flag is off). Read
    // for each command, mouse moves included: a reference, not a copy.
    std::function<const std::optional<Json>&()> devicePermission;
    // A system line to the peer's chat.
    std::function<void(const QString& text)> sendChatLine;
    // A command to the peer on the control channel.
    std::function<void(const QString& type, const QString& cmd, const Json& data)> sendCommand;
};

class PermissionGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
public:
    // The chat line the peer gets when a flag is off.
    static const QString kPermissionMissing;

    explicit PermissionGate(PermissionGateLinks links, QObject* parent = nullptr);

    // Whether the flag is on; asks nobody.
    bool allows(const QString& flag) const;
    // True when the flag is on; otherwise the peer gets a chat line, this device's user is asked
    // (unless a prompt is open already) and the answer is false at once: the refused request is
    // not replayed once the user turns the flag on.
    bool require(const QString& flag);
    bool promptOpen() const { return promptOpen_; }

    // Asks the peer's gate for a flag of the peer's device.
    Q_INVOKABLE void requestPermissionCheck(const QString& flag);
    // The answer of the "对方申请权限" prompt: true opens the permission panel.
    Q_INVOKABLE void answerPermissionPrompt(bool openPanel);

signals:
    // The peer asked for a permission that is off: ask this device's user ("对方申请权限").
    void permissionPromptRequested(const QString& flag);
    // The user chose to open the permission panel.
    void permissionPanelRequested();

private:
    PermissionGateLinks links_;
    bool promptOpen_ = false;
};

}  // namespace app
