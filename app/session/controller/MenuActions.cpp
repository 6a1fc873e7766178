// The control panel's function menu: building the rails, choosing entries, handleMenuAction with
// its use record, the sub-menu actions, the view modes and the confirmations.
#include <QPointer>
#include <QTimer>

#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/core/models/RecordModels.h"
#include "app/core/state/AppController.h"
#include "app/session/controller/SessionController.h"

namespace app {

namespace {

#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
// Fixed at compile time; it shapes the sub-menus and decides in syncRemoteInput whether the
// keyboard row can block the pointer.
constexpr bool kMobileDevice = true;
#else
constexpr bool kMobileDevice = false;
#endif

}  // namespace

// Replaces mainMenu_ as a whole, so pointers from selectedMainEntry or selectedSubItem must not be
// kept across this call. Sub-menus are built for the controlling side only. The view state is
// pushed to remoteInput_ after its reset, not before.
void SessionController::startControlPanel() {
    mainMenu_ = buildMainMenu(callRole_ == CallRole::Calling);
    if (callRole_ == CallRole::Calling) {
        buildSubMenus(mainMenu_, kMobileDevice);
    }
    remoteInput_->reset();
    syncRemoteInput();
    refresh();
}

QObject* SessionController::appStateObject() const {
    // appController_ is held by reference, which is why a const method can return a mutable
    // pointer. The caller does not own the object.
    return &appController_;
}

QVariantList SessionController::mainMenuView() const {
    return menuForView(mainMenu_);
}

// Compares a snapshot of the menu, both selections and the label switch with the last one
// announced, and signals only on a difference. The new snapshot is stored before the emit, so a
// slot that leads back here compares against current values and does not signal again.
void SessionController::notifyMenuIfChanged() {
    MenuShown now{mainMenuView(), subMenuView(), selectedMenuIndex(), selectedSubIndex(),
                  menuLabelsShown()};
    if (now != menuShown_) {
        menuShown_ = std::move(now);
        emit menuChanged();
    }
}

QVariantList SessionController::subMenuView() const {
    const MenuItem* entry = selectedMainEntry();
    // A sub-menu of one entry is not worth a rail.
    if (!entry || entry->subMenu.size() < 2) {
        // Only the view is empty: chooseSubEntry and selectedSubItem work on the entry's own list,
        // where a single item can still be chosen with index 0.
        return {};
    }
    return menuForView(entry->subMenu);
}

// Null when nothing is selected or the index no longer fits, for example index 5 after a rebuild
// left four entries. The pointer leads into mainMenu_ and is good only until that vector changes.
const MenuItem* SessionController::selectedMainEntry() const {
    const std::optional<int>& index = view_.selectedMenuEntry;
    if (!index || *index < 0 || *index >= int(mainMenu_.size())) {
        return nullptr;
    }
    return &mainMenu_[size_t(*index)];
}

MenuItem* SessionController::selectedSubItem() {
    const MenuItem* entry = selectedMainEntry();
    const std::optional<int>& sub = view_.selectedSubEntry;
    if (!entry || !sub || *sub < 0 || *sub >= int(entry->subMenu.size())) {
        return nullptr;
    }
    // The bounds were checked through the const entry; going through mainMenu_ again yields a
    // mutable item, which runSubAction needs to change its label and icon. A non-null entry
    // guarantees that selectedMenuEntry holds a value.
    return &mainMenu_[size_t(*view_.selectedMenuEntry)].subMenu[size_t(*sub)];
}

void SessionController::chooseMenuEntry(int index) {
    if (index < 0 || index >= int(mainMenu_.size())) {
        return;
    }
    view_.selectedMenuEntry = index;
    // A sub index belongs to the previous entry's list and would point at an unrelated item in the
    // new one.
    view_.selectedSubEntry.reset();
    // Not waited for. The coroutine takes the action by value, so its copy survives a menu rebuilt
    // while it is suspended.
    handleMenuAction(mainMenu_[size_t(index)].action);
}

void SessionController::chooseSubEntry(int index) {
    const MenuItem* entry = selectedMainEntry();
    if (!entry || index < 0 || index >= int(entry->subMenu.size())) {
        return;
    }
    AppLog::logger().debug("sub menu {}", index);
    // Must be set before runSubAction, which finds the item to relabel through this index.
    view_.selectedSubEntry = index;
    refresh();
    // The action is passed as a reference into mainMenu_, so nothing runSubAction calls may
    // rebuild the menu while the text is still being compared.
    runSubAction(entry->subMenu[size_t(index)].action);
}

// Runs straight through for every action except sendScreen and sendCamera, the only branches that
// wait. An unknown action is still recorded for a logged-in user and hides the overlays, but opens
// nothing.
QCoro::Task<> SessionController::handleMenuAction(QString action) {
    AppLog::logger().debug("{}", action.toStdString());
    refresh();
    if (appController_.loggedIn()) {
        // Not waited for; a record the server refuses changes nothing here.
        api::createUseRecord(api_, useRecordFor(action));
    }
    // Has to come before the branches: each panel's flag is turned on below, and hiding afterwards
    // would close the panel just chosen.
    hideOverlays();
    if (action == QLatin1String("requestHome")) {
        view_.statusPanelVisible = true;
    } else if (action == QLatin1String("chat")) {
        view_.chatVisible = true;
    } else if (action == QLatin1String("fileTransferList") ||
               action == QLatin1String("fileExplorer")) {
        (action == QLatin1String("fileExplorer") ? view_.fileManagerVisible
                                                 : view_.transferListVisible) = true;
        // Two devices are involved: this asks the peer's gate about the peer's flag, the next line
        // tests the same flag here. The result of require is not used, so the panel stays open
        // either way.
        commands_->permissions().requestPermissionCheck(QStringLiteral("allowFileExplorer"));
        commands_->permissions().require(QStringLiteral("allowFileExplorer"));
    } else if (action == QLatin1String("requestScreen")) {
        view_.remoteVideoShown = true;
        refresh();
        sendChannelCommand(QStringLiteral("screen"), QStringLiteral("startScreen"),
                           Json("_requestScreen"));
    } else if (action == QLatin1String("requestCamera")) {
        view_.remoteVideoShown = true;
        refresh();
        sendChannelCommand(QStringLiteral("camera"), QStringLiteral("startCamera"),
                           Json("_requestCamera"));
    } else if (action == QLatin1String("requestShell")) {
        view_.terminalVisible = true;
        sendChannelCommand(QStringLiteral("shell"), QStringLiteral("startShell"),
                           Json("_requestShell"));
    } else if (action == QLatin1String("sendScreen") || action == QLatin1String("sendCamera")) {
        co_await sendLocalMedia(action == QLatin1String("sendScreen") ? QStringLiteral("screen")
                                                                      : QStringLiteral("camera"));
        // Leaves without the closing refresh(): the controller may have been destroyed during the
        // wait, and refresh() would then run on a dead object.
        co_return;
    } else if (action == QLatin1String("setPermission")) {
        view_.permissionsVisible = true;
    } else if (action == QLatin1String("showMainMenuLabel")) {
        toggleMenuLabels();
    } else if (action == QLatin1String("powerDown") || action == QLatin1String("reboot") ||
               action == QLatin1String("requestPowerDown") ||
               action == QLatin1String("requestReboot") ||
               action == QLatin1String("requestCtrlAltDel")) {
        // Nothing is sent yet. confirmMenuAction carries the action out once it is called with the
        // same name.
        emit confirmationRequested(action);
    } else if (action == QLatin1String("lockScreen") ||
               action == QLatin1String("requestLockScreen")) {
        view_.remoteVideoShown = true;
        refresh();
        emit confirmationRequested(action);
    }
    refresh();
}

UseRecord SessionController::useRecordFor(const QString& action) const {
    // The controlling side is "from" and the host "to", whichever side records the use.
    const bool host = callRole_ == CallRole::Called;
    UseRecord record;
    // If A controls B, A records from A to B because its selfId_ is A; B, as host, swaps the two
    // and also records from A to B.
    record.fromConnId = (host ? peerId_ : selfId_).toStdString();
    record.toConnId = (host ? selfId_ : peerId_).toStdString();
    record.module = action.toStdString();
    record.note = "";
    record.status = 1;
    return record;
}

QCoro::Task<> SessionController::sendLocalMedia(QString kind) {
    QPointer<SessionController> self(this);
    // On a desktop the media start at once (the wait for background execution is a phone's).
    if (!co_await shareThroughHostService(kind) || !self) {
        co_return;  // the local user said no, or there is nothing to capture
    }
    // Bound after the wait, and by reference, so it sees the stream that the share has just
    // opened.
    const std::optional<LocalStream>& stream =
        kind == QLatin1String("screen") ? screenStream_ : cameraStream_;
    // startMediaAndOffer reports no result and may stop early, for instance when no camera opens.
    // Whether the video sender really carries the stream is therefore what tells success from
    // failure.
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

void SessionController::runSubAction(const QString& action) {
    // Null when no sub entry is selected; the action then still runs, only without relabelling.
    // The pointer leads into mainMenu_, so a toggle that rebuilt the menu would leave it dangling.
    MenuItem* chosen = selectedSubItem();
    if (action == QLatin1String("toggleObserverMode")) {
        toggleObserverMode();
        if (chosen) {
            // Read after the toggle, so the item shows the mode now in force.
            chosen->label = view_.observerMode ? menu_labels::kObserver : menu_labels::kControl;
            chosen->icon = chosen->selectedIcon =
                menuIcon(view_.observerMode ? "observe" : "control");
        }
    } else if (action == QLatin1String("toggleMouseMode")) {
        toggleMouseMode();
        if (chosen) {
            chosen->label = view_.mousePadMode ? menu_labels::kMousePad : menu_labels::kTouchScreen;
            chosen->icon = chosen->selectedIcon = menuIcon(view_.mousePadMode ? "mouse" : "touch");
        }
    } else if (action == QLatin1String("toggleSoftKeyboard")) {
        toggleSoftKeyboard();
    } else if (action == QLatin1String("toggleRemoteAudio")) {
        toggleRemoteAudio();
        if (chosen) {
            chosen->icon = chosen->selectedIcon =
                menuIcon(remoteSoundOn_ ? "sound_on" : "sound_off");
        }
    } else if (action == QLatin1String("toggleMicrophone")) {
        toggleMicrophone();
        if (chosen) {
            chosen->icon = chosen->selectedIcon = menuIcon(microphoneOn_ ? "mic_on" : "mic_off");
        }
    } else if (action == QLatin1String("showVideoFpsMenu")) {
        emit videoFpsSheetRequested();
    } else if (action == QLatin1String("showVideoSizeMenu")) {
        emit videoSizeSheetRequested();
    } else if (action == QLatin1String("stopRemoteScreen")) {
        sendChannelCommand(QStringLiteral("screen"), QStringLiteral("stopScreen"),
                           Json("_requestStopScreen"));
    } else if (action == QLatin1String("switchRemoteCamera")) {
        cameraFacingFlag_ = !cameraFacingFlag_;
        sendChannelCommand(QStringLiteral("camera"), QStringLiteral("toggleCamera"),
                           Json("_requestToggleCamera"));
    } else if (action == QLatin1String("stopRemoteCamera")) {
        sendChannelCommand(QStringLiteral("camera"), QStringLiteral("stopCamera"),
                           Json("_requestStopCamera"));
    } else if (action == QLatin1String("sendAndroidBack")) {
        remoteInput_->sendAndroidBack();
    } else if (action == QLatin1String("sendAndroidHome")) {
        remoteInput_->sendAndroidHome();
    } else if (action == QLatin1String("sendAndroidRecents")) {
        remoteInput_->sendAndroidRecents();
    }
    refresh();
}

void SessionController::addRemoteOsMenuItems() {
    if (callRole_ != CallRole::Calling) {
        return;
    }
    AppLog::logger().debug("main menu: {} entries", mainMenu_.size());
    // The app:: prefix is needed: inside this method the plain name would find the member itself
    // and not the free function.
    app::addRemoteOsMenuItems(mainMenu_, peerDeviceInfo_.platform.value_or(std::string()));
    refresh();
}

void SessionController::confirmMenuAction(const QString& action) {
    AppLog::logger().debug("confirmed {}", action.toStdString());
    if (action == QLatin1String("powerDown") || action == QLatin1String("reboot")) {
        confirmPowerAction(action);
    } else if (action == QLatin1String("requestPowerDown")) {
        confirmPowerAction(QStringLiteral("powerDown"));
    } else if (action == QLatin1String("requestReboot")) {
        confirmPowerAction(QStringLiteral("reboot"));
    } else if (action == QLatin1String("requestCtrlAltDel")) {
        remoteInput_->ctrlAltDel();
    } else if (action == QLatin1String("lockScreen") ||
               action == QLatin1String("requestLockScreen")) {
        remoteInput_->confirmLockScreenKeys();
        // An empty optional never equals a string, so the command is not sent until the peer has
        // reported its platform. The key path above runs whatever the platform is.
        if (peerDeviceInfo_.platform == "windows") {
            sendChannelCommand(QStringLiteral("system"), QStringLiteral("lockScreen"), Json(""));
        }
    }
}

void SessionController::toggleMenuLabels() {
    AppLog::logger().debug("{}", view_.menuLabelsShown);
    view_.menuLabelsShown = !view_.menuLabelsShown;
    refresh();
}

void SessionController::toggleMouseMode() {
    view_.mousePadMode = !view_.mousePadMode;
    refresh();
}

void SessionController::toggleSoftKeyboard() {
    AppLog::logger().debug("showKeyboard");
    view_.keyboardRowVisible = !view_.keyboardRowVisible;
    // Passes the new row state on at once, because on a mobile device the visible row can block
    // the pointer.
    syncRemoteInput();
    if (view_.observerMode) {
        notify(QStringLiteral("提示"),
               QStringLiteral("当前是观察者模式，切换为控制模式才可以控制"));
    }
    refresh();
}

void SessionController::toggleRemoteAudio() {
    if (!remoteSoundOn_) {
        sendChannelCommand(QStringLiteral("audio"), QStringLiteral("startAudio"),
                           Json("_requestAudio"));
    } else {
        sendChannelCommand(QStringLiteral("audio"), QStringLiteral("stopAudio"),
                           Json("_requestAudioStop"));
    }
    // Flipped when the request is made, without waiting for the peer, so the icon shows what was
    // asked for. It must follow the test above, which picks start or stop from the old value.
    remoteSoundOn_ = !remoteSoundOn_;
    refresh();
}

void SessionController::requestVideoSize(const QString& size) {
    Json data = Json::object();
    // The key must match the one the receiving side's SetVideoSize handler looks up; without it
    // the handler does nothing.
    data["videoSize"] = size.toStdString();
    sendChannelCommand(QStringLiteral("base"), QStringLiteral("setVideoSize"), data);
}

void SessionController::requestVideoFps(const QString& fps) {
    Json data = Json::object();
    // Sent as text, under the key that the SetVideoFps handler reads.
    data["videoFPS"] = fps.toStdString();
    sendChannelCommand(QStringLiteral("base"), QStringLiteral("setVideoFPS"), data);
}

// remoteInput_ is told these values through setters, so code that changes the observer mode, the
// video scale or the keyboard row must call this afterwards. On a desktop the last value is always
// false, whether the row is visible or not.
void SessionController::syncRemoteInput() {
    remoteInput_->setObserverMode(view_.observerMode);
    remoteInput_->setVideoScale(video_.videoScale);
    remoteInput_->setKeyboardRowBlocksPointer(kMobileDevice && view_.keyboardRowVisible);
}

}  // namespace app
