// What the control panel's function menu does: it builds the rails for this side's role, runs the
// main and sub entries (a layer of the page, a command to the peer, a confirmation first for the
// power and lock entries), keeps the mode toggles' entries labelled, records the use of an entry
// and asks the host for other video settings. Commands, notices, records and the local media
// leave through the sinks the session gives; the page's state is the control panel model's.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "app/core/models/RecordModels.h"
#include "app/core/prefs/PrefsHelper.h"

namespace app {

class ControlPanelModel;
class RemoteInputController;

// The session as the menu needs to know it.
struct MenuSession {
    bool controlling = false;  // this side controls the peer
    bool host = false;         // this side is controlled
    QString selfId;
    QString peerId;
    std::string peerPlatform;  // "" until the peer's device information arrived
};

// The use record of a main entry: the controlling side is "from" and the host "to", whichever
// side records the use.
UseRecord menuUseRecord(const MenuSession& session, const QString& action);

class MenuActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
public:
    struct Dependencies {
        ControlPanelModel& panel;
        RemoteInputController& input;
        std::function<MenuSession()> session;
        // One command on the control channel.
        std::function<void(const QString& type, const QString& cmd, const Json& data)> sendCommand;
        std::function<void(const QString& title, const QString& text)> notify;
        // A main entry was used (not waited for; the session leaves it out when signed out).
        std::function<void(const UseRecord& record)> recordUse;
        // Asks the peer whether its permission flag is on.
        std::function<void(const QString& flag)> requestPermissionCheck;
        // This device's permission gate (see the session's requirePermission).
        std::function<bool(const QString& flag)> requirePermission;
        // 发送本地桌面 / 本地摄像头: "screen" or "camera" shared with the peer.
        std::function<QCoro::Task<>(QString kind)> sendLocalMedia;
        std::function<void()> toggleMicrophone;
        std::function<bool()> microphoneOn;
        // 远程终端: what the terminal sends goes to the host from now on.
        std::function<void()> attachTerminalInput;
    };

    explicit MenuActions(Dependencies dependencies, QObject* parent = nullptr);

    // The control panel page starts: a new menu for this side's role, input back at its start.
    Q_INVOKABLE void startControlPanel();
    Q_INVOKABLE void chooseMenuEntry(int index);
    Q_INVOKABLE void chooseSubEntry(int index);
    // A main entry's action: a use record, the overlays closed, then the action's layer, command
    // or confirmation.
    QCoro::Task<> handleMenuAction(QString action);
    // The confirmation dialog's "确定" for a power, restart, lock or Ctrl+Alt+Del action.
    Q_INVOKABLE void confirmMenuAction(const QString& action);
    // The resolution and frame-rate sheets: ask the host for another capture.
    Q_INVOKABLE void requestVideoSize(const QString& size);
    Q_INVOKABLE void requestVideoFps(const QString& fps);
    // Adds the entries that follow the peer's platform (controlling side only).
    void addRemoteOsMenuItems();

    // Observer (watch only) or control mode; leaving observer mode asks the host for input.
    Q_INVOKABLE void toggleObserverMode();
    void toggleMenuLabels();
    void toggleMouseMode();
    void toggleSoftKeyboard();
    void toggleRemoteAudio();

signals:
    // A power, restart, lock or Ctrl+Alt+Del entry asks "确定要执行操作吗?" first.
    void confirmationRequested(const QString& action);
    void videoSizeSheetRequested();
    void videoFpsSheetRequested();

private:
    void runSubAction(const QString& action);
    // The chosen sub entry shows the mode it switched to.
    void restyleChosenSubEntry(const std::optional<QString>& label, const char* icon);
    // 关机 / 重启 confirmed: the peer is asked to do it.
    void sendPowerAction(const QString& action);

    Dependencies deps_;
    bool remoteSoundOn_ = false;
};

}  // namespace app
