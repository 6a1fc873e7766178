/*
 * Turns a choice on the control panel's rails into its effect. chooseMenuEntry and chooseSubEntry
 * check the index, store the selection in the panel model and pass the entry's action key to
 * handleMenuAction or runSubAction, which compare it with fixed strings. Power, lock and
 * Ctrl+Alt+Del entries stop at a signal, and confirmMenuAction carries them out when it is called
 * with the same key. startControlPanel has to run before addRemoteOsMenuItems, because it replaces
 * the whole menu. Modes and selection live in the panel model; of the switches, only
 * remoteSoundOn_ is kept here.
 */
#include "app/session/menu/MenuActions.h"

#include "app/core/logging/AppLog.h"
#include "app/session/controller/SessionNotices.h"
#include "app/session/input/RemoteInputController.h"
#include "app/session/menu/SessionMenu.h"
#include "app/session/panel/ControlPanelModel.h"

namespace app {

// The host flag alone decides the direction: when it is false, this side is "from", even if
// controlling is false as well.
UseRecord menuUseRecord(const MenuSession& session, const QString& action) {
    UseRecord record;
    record.fromConnId = (session.host ? session.peerId : session.selfId).toStdString();
    record.toConnId = (session.host ? session.selfId : session.peerId).toStdString();
    record.module = action.toStdString();
    record.note = "";
    record.status = 1;
    return record;
}

// Dependencies holds references to the panel model and the input controller, so both must outlive
// this object. The functions are called without a check, and calling an empty std::function throws
// std::bad_function_call.
MenuActions::MenuActions(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {}

void MenuActions::startControlPanel() {
    const bool controlling = deps_.session().controlling;
    Menu menu = buildMainMenu(controlling);
    if (controlling) {
        buildSubMenus(menu, kTouchPlatform);
    }
    // Handed over complete, since setMenu publishes the rails at once and a later change has to go
    // through editMenu. This also drops the platform entries that addRemoteOsMenuItems put into
    // the previous menu.
    deps_.panel.setMenu(std::move(menu));
    deps_.input.reset();
}

void MenuActions::chooseMenuEntry(int index) {
    if (index < 0 || index >= int(deps_.panel.menu().size())) {
        return;
    }
    deps_.panel.selectMenuEntry(index);
    // The returned task is dropped. A QCoro task starts at once and lives on without its handle,
    // so the action runs here up to its first real wait and finishes by itself.
    handleMenuAction(deps_.panel.menu()[size_t(index)].action);
}

void MenuActions::chooseSubEntry(int index) {
    const MenuItem* entry = deps_.panel.selectedMainItem();
    if (!entry || index < 0 || index >= int(entry->subMenu.size())) {
        return;
    }
    AppLog::logger().debug("sub menu {}", index);
    // A copy, because entry points into the model's menu, and the steps below announce changes and
    // edit that menu.
    const QString action = entry->subMenu[size_t(index)].action;
    deps_.panel.selectSubEntry(index);
    runSubAction(action);
}

// The action is taken by value so that the coroutine owns it while suspended; a reference could
// outlive the menu entry it came from. An unknown action is still recorded and still closes the
// overlays, then matches no branch.
QCoro::Task<> MenuActions::handleMenuAction(QString action) {
    AppLog::logger().debug("{}", action.toStdString());
    const MenuSession session = deps_.session();
    // Not waited for; a record the server refuses changes nothing here.
    deps_.recordUse(menuUseRecord(session, action));
    ControlPanelModel& panel = deps_.panel;
    panel.hideOverlays();
    if (action == QLatin1String("requestHome")) {
        panel.setStatusPanelVisible(true);
    } else if (action == QLatin1String("fileTransferList") ||
               action == QLatin1String("fileExplorer")) {
        if (action == QLatin1String("fileExplorer")) {
            panel.setFileManagerVisible(true);
        } else {
            panel.setTransferListVisible(true);
        }
        deps_.requestPermissionCheck(QStringLiteral("allowFileExplorer"));
        deps_.requirePermission(QStringLiteral("allowFileExplorer"));
    } else if (action == QLatin1String("requestScreen")) {
        panel.setRemoteVideoShown(true);
        deps_.sendCommand(QStringLiteral("screen"), QStringLiteral("startScreen"),
                          Json("_requestScreen"));
    } else if (action == QLatin1String("requestCamera")) {
        panel.setRemoteVideoShown(true);
        deps_.sendCommand(QStringLiteral("camera"), QStringLiteral("startCamera"),
                          Json("_requestCamera"));
    } else if (action == QLatin1String("chat")) {
        panel.setChatVisible(true);
    } else if (action == QLatin1String("requestShell")) {
        panel.setTerminalVisible(true);
        deps_.sendCommand(QStringLiteral("shell"), QStringLiteral("startShell"),
                          Json("_requestShell"));
        deps_.attachTerminalInput();
    } else if (action == QLatin1String("sendScreen") || action == QLatin1String("sendCamera")) {
        co_await deps_.sendLocalMedia(action == QLatin1String("sendScreen")
                                          ? QStringLiteral("screen")
                                          : QStringLiteral("camera"));
    } else if (action == QLatin1String("setPermission")) {
        panel.setPermissionsVisible(true);
    } else if (action == QLatin1String("showMainMenuLabel")) {
        toggleMenuLabels();
    } else if (action == QLatin1String("powerDown") || action == QLatin1String("reboot") ||
               action == QLatin1String("requestPowerDown") ||
               action == QLatin1String("requestReboot") ||
               action == QLatin1String("requestCtrlAltDel")) {
        // Nothing is sent yet. Whoever handles the signal has to hand the same key back to
        // confirmMenuAction once the user agrees.
        emit confirmationRequested(action);
    } else if (action == QLatin1String("lockScreen") ||
               action == QLatin1String("requestLockScreen")) {
        panel.setRemoteVideoShown(true);
        emit confirmationRequested(action);
    }
}

void MenuActions::runSubAction(const QString& action) {
    ControlPanelModel& panel = deps_.panel;
    if (action == QLatin1String("toggleObserverMode")) {
        toggleObserverMode();
        // Read after the toggle, so label and icon name the mode now in force: leaving observer
        // mode gives kControl and the "control" icon.
        restyleChosenSubEntry(panel.observerMode() ? menu_labels::kObserver : menu_labels::kControl,
                              panel.observerMode() ? "observe" : "control");
    } else if (action == QLatin1String("toggleMouseMode")) {
        toggleMouseMode();
        restyleChosenSubEntry(
            panel.mousePadMode() ? menu_labels::kMousePad : menu_labels::kTouchScreen,
            panel.mousePadMode() ? "mouse" : "touch");
    } else if (action == QLatin1String("toggleSoftKeyboard")) {
        toggleSoftKeyboard();
    } else if (action == QLatin1String("toggleRemoteAudio")) {
        toggleRemoteAudio();
        restyleChosenSubEntry(std::nullopt, remoteSoundOn_ ? "sound_on" : "sound_off");
    } else if (action == QLatin1String("toggleMicrophone")) {
        deps_.toggleMicrophone();
        // Asked back from the session rather than tracked here, so the icon shows what
        // microphoneOn reports right after the toggle.
        restyleChosenSubEntry(std::nullopt, deps_.microphoneOn() ? "mic_on" : "mic_off");
    } else if (action == QLatin1String("showVideoFpsMenu")) {
        emit videoFpsSheetRequested();
    } else if (action == QLatin1String("showVideoSizeMenu")) {
        emit videoSizeSheetRequested();
    } else if (action == QLatin1String("stopRemoteScreen")) {
        deps_.sendCommand(QStringLiteral("screen"), QStringLiteral("stopScreen"),
                          Json("_requestStopScreen"));
    } else if (action == QLatin1String("switchRemoteCamera")) {
        deps_.sendCommand(QStringLiteral("camera"), QStringLiteral("toggleCamera"),
                          Json("_requestToggleCamera"));
    } else if (action == QLatin1String("stopRemoteCamera")) {
        deps_.sendCommand(QStringLiteral("camera"), QStringLiteral("stopCamera"),
                          Json("_requestStopCamera"));
    } else if (action == QLatin1String("sendAndroidBack")) {
        deps_.input.sendAndroidBack();
    } else if (action == QLatin1String("sendAndroidHome")) {
        deps_.input.sendAndroidHome();
    } else if (action == QLatin1String("sendAndroidRecents")) {
        deps_.input.sendAndroidRecents();
    }
}

// Finds its entry through the panel's selection, which is why chooseSubEntry selects before it
// runs the action. A missing selection reads as -1, and then the menu stays as it is. Without a
// label only the icon changes.
void MenuActions::restyleChosenSubEntry(const std::optional<QString>& label, const char* icon) {
    const int main = deps_.panel.selectedMenuEntry();
    const int sub = deps_.panel.selectedSubEntry();
    deps_.panel.editMenu([&](Menu& menu) {
        if (main < 0 || main >= int(menu.size())) {
            return;
        }
        std::vector<MenuItem>& entries = menu[size_t(main)].subMenu;
        if (sub < 0 || sub >= int(entries.size())) {
            return;
        }
        MenuItem& chosen = entries[size_t(sub)];
        if (label) {
            chosen.label = *label;
        }
        // Both icons change, because the entry is the selected one and would otherwise go on
        // showing its old selectedIcon.
        chosen.icon = chosen.selectedIcon = menuIcon(icon);
    });
}

// Inserts on each call, so it should run once per built menu, when the peer's platform is known;
// an empty platform adds nothing.
void MenuActions::addRemoteOsMenuItems() {
    const MenuSession session = deps_.session();
    if (!session.controlling) {
        return;
    }
    AppLog::logger().debug("main menu: {} entries", deps_.panel.menu().size());
    deps_.panel.editMenu(
        [&](Menu& menu) { app::addRemoteOsMenuItems(menu, session.peerPlatform); });
}

void MenuActions::confirmMenuAction(const QString& action) {
    AppLog::logger().debug("confirmed {}", action.toStdString());
    if (action == QLatin1String("powerDown") || action == QLatin1String("reboot")) {
        sendPowerAction(action);
    } else if (action == QLatin1String("requestPowerDown")) {
        // The command names sent to the peer are the plain ones, so the request form is mapped:
        // requestPowerDown leaves as powerDown.
        sendPowerAction(QStringLiteral("powerDown"));
    } else if (action == QLatin1String("requestReboot")) {
        sendPowerAction(QStringLiteral("reboot"));
    } else if (action == QLatin1String("requestCtrlAltDel")) {
        deps_.input.ctrlAltDel();
    } else if (action == QLatin1String("lockScreen") ||
               action == QLatin1String("requestLockScreen")) {
        deps_.input.confirmLockScreenKeys();
        // The session is read at this moment, so a platform that arrived while the dialog was open
        // counts. Windows gets a command on top of the keys; for an unknown platform only
        // confirmLockScreenKeys runs.
        if (deps_.session().peerPlatform == "windows") {
            deps_.sendCommand(QStringLiteral("system"), QStringLiteral("lockScreen"), Json(""));
        }
    }
}

void MenuActions::sendPowerAction(const QString& action) {
    deps_.sendCommand(QStringLiteral("system"), action, Json(""));
}

void MenuActions::toggleObserverMode() {
    ControlPanelModel& panel = deps_.panel;
    panel.setObserverMode(!panel.observerMode());
    AppLog::logger().debug("observerMode: {}", panel.observerMode());
    deps_.notify(session_notices::kTipTitle, panel.observerMode()
                                                 ? session_notices::kObserverModeOn
                                                 : session_notices::kControlModeOn);
    // Control mode is already on here; the check is only asked for, and its answer is not waited
    // for.
    if (!panel.observerMode()) {
        deps_.requestPermissionCheck(QStringLiteral("allowMouseKeyboard"));
    }
}

void MenuActions::toggleMenuLabels() {
    AppLog::logger().debug("{}", deps_.panel.menuLabelsShown());
    deps_.panel.setMenuLabelsShown(!deps_.panel.menuLabelsShown());
}

void MenuActions::toggleMouseMode() {
    deps_.panel.setMousePadMode(!deps_.panel.mousePadMode());
}

void MenuActions::toggleSoftKeyboard() {
    AppLog::logger().debug("showKeyboard");
    deps_.panel.setKeyboardRowVisible(!deps_.panel.keyboardRowVisible());
    if (deps_.panel.observerMode()) {
        deps_.notify(session_notices::kTipTitle, session_notices::kObserverModeBlocksInput);
    }
}

// remoteSoundOn_ notes what was last asked for, not what the peer confirmed. It starts false, so
// the first call sends startAudio and the second stopAudio.
void MenuActions::toggleRemoteAudio() {
    if (!remoteSoundOn_) {
        deps_.sendCommand(QStringLiteral("audio"), QStringLiteral("startAudio"),
                          Json("_requestAudio"));
    } else {
        deps_.sendCommand(QStringLiteral("audio"), QStringLiteral("stopAudio"),
                          Json("_requestAudioStop"));
    }
    remoteSoundOn_ = !remoteSoundOn_;
}

void MenuActions::requestVideoSize(const QString& size) {
    Json data = Json::object();
    data["videoSize"] = size.toStdString();
    deps_.sendCommand(QStringLiteral("base"), QStringLiteral("setVideoSize"), data);
}

// The value travels as unchecked text: "30" becomes {"videoFPS": "30"}, a JSON string and not a
// number.
void MenuActions::requestVideoFps(const QString& fps) {
    Json data = Json::object();
    data["videoFPS"] = fps.toStdString();
    deps_.sendCommand(QStringLiteral("base"), QStringLiteral("setVideoFPS"), data);
}

}  // namespace app
