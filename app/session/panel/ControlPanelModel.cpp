/*
 * Holds the state of the control panel page and announces what changed. Setters go through update,
 * which emits a signal only for a new value. Setters of layers that bear on the video then
 * recompute remoteVideoWanted_. The page's size and the peer's screen size meet in fitRemoteVideo.
 * Changes of the menu or the selection end in updateShownMenu, which derives the rails' lists from
 * menu_ and the two selected indexes.
 */
#include "app/session/panel/ControlPanelModel.h"

#include "app/core/logging/AppLog.h"
#include "app/session/host/HostInputRules.h"
#include "app/session/panel/VideoCover.h"
#include "app/session/panel/VideoFit.h"

namespace app {

ControlPanelModel::ControlPanelModel(QObject* parent) : QObject(parent) {}

// No updateVideoWanted here, because the status panel is not among the layers that it looks at.
void ControlPanelModel::setStatusPanelVisible(bool on) {
    update(statusPanelVisible_, on, &ControlPanelModel::statusPanelVisibleChanged);
}

void ControlPanelModel::setRemoteVideoShown(bool on) {
    update(remoteVideoShown_, on, &ControlPanelModel::remoteVideoShownChanged);
    updateVideoWanted();
}

void ControlPanelModel::setPermissionsVisible(bool on) {
    update(permissionsVisible_, on, &ControlPanelModel::permissionsVisibleChanged);
    updateVideoWanted();
}

void ControlPanelModel::setFileManagerVisible(bool on) {
    update(fileManagerVisible_, on, &ControlPanelModel::fileManagerVisibleChanged);
    updateVideoWanted();
}

void ControlPanelModel::setTransferListVisible(bool on) {
    update(transferListVisible_, on, &ControlPanelModel::transferListVisibleChanged);
    updateVideoWanted();
}

void ControlPanelModel::setChatVisible(bool on) {
    update(chatVisible_, on, &ControlPanelModel::chatVisibleChanged);
    updateVideoWanted();
}

void ControlPanelModel::setTerminalVisible(bool on) {
    update(terminalVisible_, on, &ControlPanelModel::terminalVisibleChanged);
    updateVideoWanted();
}

void ControlPanelModel::setKeyboardRowVisible(bool on) {
    update(keyboardRowVisible_, on, &ControlPanelModel::keyboardRowVisibleChanged);
}

void ControlPanelModel::setMousePadMode(bool on) {
    update(mousePadMode_, on, &ControlPanelModel::mousePadModeChanged);
}

void ControlPanelModel::setObserverMode(bool on) {
    update(observerMode_, on, &ControlPanelModel::observerModeChanged);
}

void ControlPanelModel::setMenuLabelsShown(bool on) {
    update(menuLabelsShown_, on, &ControlPanelModel::menuLabelsShownChanged);
}

// Has to run after a change of one of these six flags, or remoteVideoWanted_ goes stale. A new
// layer that can cover the video needs a field here and this call in its setter. Designated
// initializers must follow the order in which PanelLayers declares its fields.
void ControlPanelModel::updateVideoWanted() {
    const PanelLayers layers{.videoShown = remoteVideoShown_,
                             .transferList = transferListVisible_,
                             .chat = chatVisible_,
                             .terminal = terminalVisible_,
                             .fileManager = fileManagerVisible_,
                             .permissions = permissionsVisible_};
    update(remoteVideoWanted_, videoWanted(layers), &ControlPanelModel::remoteVideoWantedChanged);
}

void ControlPanelModel::toggleMenu() {
    update(menuVisible_, !menuVisible_, &ControlPanelModel::menuVisibleChanged);
    AppLog::logger().debug("menuVisible: {}", menuVisible_);
}

// The keyboard row, the modes and the menu's own visibility are left alone, so a menu action does
// not lose them.
void ControlPanelModel::hideOverlays() {
    // The video first: closing the layers over it must not show it for a moment.
    setRemoteVideoShown(false);
    setStatusPanelVisible(false);
    setPermissionsVisible(false);
    setFileManagerVisible(false);
    setTransferListVisible(false);
    setChatVisible(false);
    setTerminalVisible(false);
}

void ControlPanelModel::reset() {
    setRemoteVideoShown(false);
    setPermissionsVisible(false);
    setFileManagerVisible(false);
    setTransferListVisible(false);
    setChatVisible(false);
    setTerminalVisible(false);
    setKeyboardRowVisible(false);
    setMenuLabelsShown(true);
    setObserverMode(true);
    // The indexes are cleared directly and published by one updateShownMenu, which empties the sub
    // rail and reports both selections as -1. The entries in menu_ stay until setMenu replaces
    // them.
    selectedMenuEntry_.reset();
    selectedSubEntry_.reset();
    updateShownMenu();
}

void ControlPanelModel::setRemoteVideoTrackId(const QString& trackId) {
    update(remoteVideoTrackId_, trackId, &ControlPanelModel::remoteVideoTrackIdChanged);
}

void ControlPanelModel::setLocalViewSize(double width, double height) {
    // Written as !(x > 0) so that NaN is turned away along with zero and negative sizes. QSizeF
    // compares approximately, so a tiny rounding difference does not cause a new fit.
    if (!(width > 0) || !(height > 0) || QSizeF(width, height) == localViewSize_) {
        return;
    }
    localViewSize_ = QSizeF(width, height);
    fitRemoteVideo();
}

void ControlPanelModel::applyRemoteScreenSize(const Json& data) {
    const std::optional<QSizeF> size = remoteScreenSizeFrom(data);
    // An unusable size leaves the last good one and its fit in place.
    if (!size) {
        AppLog::logger().debug("screenSize ignored: {}", data.dump());
        return;
    }
    update(remoteScreenSize_, *size, &ControlPanelModel::remoteScreenSizeChanged);
    AppLog::logger().debug("{}", data.dump());
    AppLog::logger().debug("width:{}height:{}", localViewSize_.width(), localViewSize_.height());
    fitRemoteVideo();
}

void ControlPanelModel::fitRemoteVideo() {
    const FittedVideo fitted = fitVideo(localViewSize_.width(), localViewSize_.height(),
                                        remoteScreenSize_.width(), remoteScreenSize_.height());
    AppLog::logger().debug(fitted.byHeight ? "本地高为标准" : "本地宽为标准");
    // The three values are announced one after another, so a slot on videoScaleChanged can still
    // read the former width and height.
    update(videoScale_, fitted.scale, &ControlPanelModel::videoScaleChanged);
    update(fittedVideoWidth_, fitted.width, &ControlPanelModel::fittedVideoWidthChanged);
    update(fittedVideoHeight_, fitted.height, &ControlPanelModel::fittedVideoHeightChanged);
    AppLog::logger().debug("setremoteVideo: width:{}height:{}", fitted.width, fitted.height);
}

void ControlPanelModel::setMenu(Menu menu) {
    menu_ = std::move(menu);
    updateShownMenu();
}

// The callback works on the live menu, and the rails are updated once after it returns, however
// many entries it changed. Adding or removing entries can invalidate a pointer from
// selectedMainItem.
void ControlPanelModel::editMenu(const std::function<void(Menu&)>& edit) {
    edit(menu_);
    updateShownMenu();
}

// The index is stored unchecked; chooseMenuEntry checks it first. The sub selection is cleared
// because it counted within the former entry's sub-menu.
void ControlPanelModel::selectMenuEntry(int index) {
    selectedMenuEntry_ = index;
    selectedSubEntry_.reset();
    updateShownMenu();
}

void ControlPanelModel::selectSubEntry(int index) {
    selectedSubEntry_ = index;
    updateShownMenu();
}

// The selection is a position, not an entry, so it is checked against the current menu each time:
// index 7 gives null once the menu has only five entries.
const MenuItem* ControlPanelModel::selectedMainItem() const {
    const std::optional<int>& index = selectedMenuEntry_;
    if (!index || *index < 0 || *index >= int(menu_.size())) {
        return nullptr;
    }
    return &menu_[size_t(*index)];
}

void ControlPanelModel::updateShownMenu() {
    update(shownMain_, menuForView(menu_), &ControlPanelModel::mainMenuChanged);
    // Looked up after mainMenuChanged has gone out, so the pointer is not held while slots run
    // that might replace the menu.
    const MenuItem* entry = selectedMainItem();
    // A sub-menu of one entry is not worth a rail.
    update(shownSub_,
           entry && entry->subMenu.size() >= 2 ? menuForView(entry->subMenu) : QVariantList(),
           &ControlPanelModel::subMenuChanged);
    // The selections are announced after the lists, so that a rail marks a row it already has.
    update(shownSelectedMain_, selectedMenuEntry_.value_or(-1),
           &ControlPanelModel::selectedMenuEntryChanged);
    update(shownSelectedSub_, selectedSubEntry_.value_or(-1),
           &ControlPanelModel::selectedSubEntryChanged);
}

}  // namespace app
