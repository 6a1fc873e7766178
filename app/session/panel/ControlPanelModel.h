// What the control panel page shows: its layers, the remote video's fit into the page, the
// function menu as the rails show it, and the capture settings the peer asked for. The page binds
// to these properties; each has its own change signal, so a binding is re-read only when its own
// value changed. The session and the menu's actions change them; nothing here sends anything.
#pragma once

#include <qqmlintegration.h>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"
#include "app/session/menu/SessionMenu.h"

namespace app {

class ControlPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
    // The layers.
    Q_PROPERTY(bool statusPanelVisible READ statusPanelVisible NOTIFY statusPanelVisibleChanged)
    Q_PROPERTY(bool remoteVideoShown READ remoteVideoShown NOTIFY remoteVideoShownChanged)
    // The video layer is on and no layer above hides all of it: only then is the video drawn.
    Q_PROPERTY(bool remoteVideoWanted READ remoteVideoWanted NOTIFY remoteVideoWantedChanged)
    Q_PROPERTY(bool menuVisible READ menuVisible NOTIFY menuVisibleChanged)
    Q_PROPERTY(bool permissionsVisible READ permissionsVisible NOTIFY permissionsVisibleChanged)
    Q_PROPERTY(bool fileManagerVisible READ fileManagerVisible NOTIFY fileManagerVisibleChanged)
    Q_PROPERTY(bool transferListVisible READ transferListVisible NOTIFY transferListVisibleChanged)
    Q_PROPERTY(bool chatVisible READ chatVisible NOTIFY chatVisibleChanged)
    Q_PROPERTY(bool terminalVisible READ terminalVisible NOTIFY terminalVisibleChanged)
    Q_PROPERTY(bool keyboardRowVisible READ keyboardRowVisible NOTIFY keyboardRowVisibleChanged)
    Q_PROPERTY(bool mousePadMode READ mousePadMode NOTIFY mousePadModeChanged)
    // Watch only: the pointer and the keys send nothing.
    Q_PROPERTY(bool observerMode READ observerMode NOTIFY observerModeChanged)
    // The remote video: its fitted size, the host's screen size as it reported it (the video item
    // cuts the capture's bars by it) and the track shown ("" before one arrives).
    Q_PROPERTY(double fittedVideoWidth READ fittedVideoWidth NOTIFY fittedVideoWidthChanged)
    Q_PROPERTY(double fittedVideoHeight READ fittedVideoHeight NOTIFY fittedVideoHeightChanged)
    Q_PROPERTY(QSizeF remoteScreenSize READ remoteScreenSize NOTIFY remoteScreenSizeChanged)
    Q_PROPERTY(QString remoteVideoTrackId READ remoteVideoTrackId NOTIFY remoteVideoTrackIdChanged)
    // The function menu: main rail, the selected entry's sub rail (empty unless it has two or
    // more entries), the selections (-1 for none) and whether every label shows.
    Q_PROPERTY(QVariantList mainMenu READ mainMenu NOTIFY mainMenuChanged)
    Q_PROPERTY(QVariantList subMenu READ subMenu NOTIFY subMenuChanged)
    Q_PROPERTY(int selectedMenuEntry READ selectedMenuEntry NOTIFY selectedMenuEntryChanged)
    Q_PROPERTY(int selectedSubEntry READ selectedSubEntry NOTIFY selectedSubEntryChanged)
    Q_PROPERTY(bool menuLabelsShown READ menuLabelsShown NOTIFY menuLabelsShownChanged)
public:
    explicit ControlPanelModel(QObject* parent = nullptr);

    bool statusPanelVisible() const { return statusPanelVisible_; }
    void setStatusPanelVisible(bool on);
    bool remoteVideoShown() const { return remoteVideoShown_; }
    void setRemoteVideoShown(bool on);
    bool remoteVideoWanted() const { return remoteVideoWanted_; }
    bool menuVisible() const { return menuVisible_; }
    bool permissionsVisible() const { return permissionsVisible_; }
    void setPermissionsVisible(bool on);
    bool fileManagerVisible() const { return fileManagerVisible_; }
    void setFileManagerVisible(bool on);
    bool transferListVisible() const { return transferListVisible_; }
    void setTransferListVisible(bool on);
    bool chatVisible() const { return chatVisible_; }
    void setChatVisible(bool on);
    bool terminalVisible() const { return terminalVisible_; }
    void setTerminalVisible(bool on);
    bool keyboardRowVisible() const { return keyboardRowVisible_; }
    void setKeyboardRowVisible(bool on);
    bool mousePadMode() const { return mousePadMode_; }
    void setMousePadMode(bool on);
    bool observerMode() const { return observerMode_; }
    void setObserverMode(bool on);
    bool menuLabelsShown() const { return menuLabelsShown_; }
    void setMenuLabelsShown(bool on);

    // The menu button: shows or hides the menu rails.
    Q_INVOKABLE void toggleMenu();
    // Closes the overlays and the video before a menu action or the peer's video.
    void hideOverlays();
    // After a session: the overlays close and the page starts in watch-only mode with labels and
    // nothing selected. The status panel, the mouse pad and the menu button keep their state.
    void reset();

    // ---- the remote video ----

    double fittedVideoWidth() const { return fittedVideoWidth_; }
    double fittedVideoHeight() const { return fittedVideoHeight_; }
    QSizeF remoteScreenSize() const { return remoteScreenSize_; }
    // Local logical pixels per remote pixel; the pointer's positions are divided by it.
    double videoScale() const { return videoScale_; }
    QSizeF localViewSize() const { return localViewSize_; }
    const QString& remoteVideoTrackId() const { return remoteVideoTrackId_; }
    void setRemoteVideoTrackId(const QString& trackId);
    // The page's size in logical pixels: the remote video is fitted into it again.
    Q_INVOKABLE void setLocalViewSize(double width, double height);
    // The host's "screenSize" command: a usable size is kept and the video fitted to it.
    void applyRemoteScreenSize(const Json& data);

    // ---- the function menu ----

    const Menu& menu() const { return menu_; }
    void setMenu(Menu menu);
    // Changes entries in place (a toggle's label or icon); the rails follow.
    void editMenu(const std::function<void(Menu&)>& edit);
    QVariantList mainMenu() const { return shownMain_; }
    QVariantList subMenu() const { return shownSub_; }
    int selectedMenuEntry() const { return shownSelectedMain_; }
    int selectedSubEntry() const { return shownSelectedSub_; }
    // A main entry is chosen: its sub entries are not selected yet.
    void selectMenuEntry(int index);
    void selectSubEntry(int index);
    // The selected main entry, when the selection points at one.
    const MenuItem* selectedMainItem() const;

signals:
    void statusPanelVisibleChanged();
    void remoteVideoShownChanged();
    void remoteVideoWantedChanged();
    void menuVisibleChanged();
    void permissionsVisibleChanged();
    void fileManagerVisibleChanged();
    void transferListVisibleChanged();
    void chatVisibleChanged();
    void terminalVisibleChanged();
    void keyboardRowVisibleChanged();
    void mousePadModeChanged();
    void observerModeChanged();
    void menuLabelsShownChanged();
    void fittedVideoWidthChanged();
    void fittedVideoHeightChanged();
    void remoteScreenSizeChanged();
    void videoScaleChanged();
    void remoteVideoTrackIdChanged();
    void mainMenuChanged();
    void subMenuChanged();
    void selectedMenuEntryChanged();
    void selectedSubEntryChanged();

private:
    // Sets a value and emits its signal when it changed.
    template <typename T>
    void update(T& field, T value, void (ControlPanelModel::*changed)()) {
        if (field == value) {
            return;
        }
        field = std::move(value);
        emit(this->*changed)();
    }
    // Fits the peer's screen into the local view: full height in a landscape view, full width
    // otherwise.
    void fitRemoteVideo();
    // Follows the layers into remoteVideoWanted.
    void updateVideoWanted();
    // The rails' lists after a change of the menu or the selection; each is announced only when
    // it differs, so that the rails rebuild their rows only when their own entries changed.
    void updateShownMenu();

    bool statusPanelVisible_ = true;
    bool remoteVideoShown_ = false;
    bool remoteVideoWanted_ = false;
    bool menuVisible_ = true;
    bool permissionsVisible_ = false;
    bool fileManagerVisible_ = false;
    bool transferListVisible_ = false;
    bool chatVisible_ = false;
    bool terminalVisible_ = false;
    bool keyboardRowVisible_ = false;
    bool mousePadMode_ = false;
    bool observerMode_ = true;
    bool menuLabelsShown_ = true;

    QSizeF remoteScreenSize_{1280.0, 740.0};
    QSizeF localViewSize_{1280.0, 740.0};
    double videoScale_ = 1.0;
    double fittedVideoWidth_ = 540.0;
    double fittedVideoHeight_ = 360.0;
    QString remoteVideoTrackId_;

    Menu menu_;
    std::optional<int> selectedMenuEntry_;
    std::optional<int> selectedSubEntry_;
    QVariantList shownMain_;
    QVariantList shownSub_;
    int shownSelectedMain_ = -1;
    int shownSelectedSub_ = -1;
};

}  // namespace app
