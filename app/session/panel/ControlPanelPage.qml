import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The session's page on both ends: a stack of layers, each shown while its flag of the control
// panel model is on. The controller sees the host's video and works its pointer and keyboard
// through it; the host sees that it is controlled. The overlays of chat, terminal and files join
// as they are built.
AppPage {
    id: page
    objectName: "controlPanelPage"

    readonly property QtObject session: page.controller
    readonly property ControlPanelModel panel: page.session ? page.session.panel : null
    readonly property QtObject menu: page.session ? page.session.menu : null
    readonly property QtObject input: page.session ? page.session.remoteInput : null

    // The menu rail's place; the menu button drags it. The rail is never shorter than this.
    readonly property real menuRailMinHeight: 160
    property real menuRailTop: 60
    property real menuRailLeft: 0
    // As much as the page gives below the rail's top, at most 600, and never below the minimum;
    // the hang-up button under the main rail takes 120 of it.
    readonly property real menuRailHeight: Math.min(600, page.height - page.menuRailTop)
    readonly property real railListHeight: Math.max(page.menuRailMinHeight,
                                                    page.menuRailHeight - 120)

    Component.onCompleted: {
        if (page.menu)
            page.menu.startControlPanel()
        if (page.panel)
            page.panel.setLocalViewSize(page.width, page.height)
        keyCapture.forceActiveFocus()
    }
    onWidthChanged: if (page.panel) page.panel.setLocalViewSize(page.width, page.height)
    onHeightChanged: if (page.panel) page.panel.setLocalViewSize(page.width, page.height)

    // The app returns to the foreground: a side that shares its media sends a new clipboard text.
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (page.session)
                page.session.hostActions.syncClipboardOnResume(
                            Qt.application.state === Qt.ApplicationActive)
        }
    }

    // Keys typed on this device go to the host while the page has the keyboard; other fields
    // (chat, terminal) take the focus from it and keep their keys.
    RemoteKeyCapture {
        id: keyCapture
        objectName: "keyCapture"
        anchors.fill: parent
        input: page.input
        focus: true
        // In control mode Escape belongs to the host like every other key (left unaccepted here,
        // it reaches the capture); in observer mode it asks to leave, as the back key always does.
        Keys.onEscapePressed: event => {
            if (page.panel && !page.panel.observerMode)
                event.accepted = false
            else
                leaveDialog.open()
        }
        Keys.onBackPressed: leaveDialog.open()
    }

    Item {
        anchors.fill: parent
        clip: true

        SessionStatusPanel {
            objectName: "statusLayer"
            anchors.fill: parent
            visible: page.panel ? page.panel.statusPanelVisible : false
            session: page.session
        }

        // Hidden, not only covered, while an opaque layer above fills the page: nothing of it is
        // drawn and the receiver stops handing over pictures. The box keeps its place meanwhile,
        // so the pointer maps as before when the video comes back.
        Item {
            objectName: "videoLayer"
            anchors.fill: parent
            visible: page.panel ? page.panel.remoteVideoWanted : false

            Rectangle {
                id: videoBox
                objectName: "videoBox"
                anchors.centerIn: parent
                width: page.panel ? page.panel.fittedVideoWidth : 540
                height: page.panel ? page.panel.fittedVideoHeight : 360
                color: Qt.rgba(0, 0, 0, 0.1)
                clip: true
                onXChanged: if (page.input) page.input.videoBoxX = videoBox.x
                onYChanged: if (page.input) page.input.videoBoxY = videoBox.y

                // The media plug-in draws the remote video; without it the box stays empty.
                Loader {
                    id: remoteVideo
                    anchors.fill: parent
                    active: parent.visible && page.panel !== null && page.panel.remoteVideoTrackId !== ""
                    source: "RemoteVideoView.qml"
                    onLoaded: {
                        item.trackId = Qt.binding(() => page.panel.remoteVideoTrackId)
                        item.screenSize = Qt.binding(() => page.panel.remoteScreenSize)
                    }
                }

                // Pointer input over the video, in the video's own pixels.
                MouseArea {
                    id: pointerArea
                    objectName: "videoPointerArea"
                    anchors.fill: parent
                    enabled: page.input !== null
                    // With the mouse pad shown, the pad's corner is the host pointer.
                    hoverEnabled: page.panel ? !page.panel.mousePadMode : true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
                    pressAndHoldInterval: 500
                    onPressed: mouse => {
                        keyCapture.forceActiveFocus()
                        page.input.pointerPressed(mouse.x, mouse.y, mouse.button)
                    }
                    onReleased: mouse => page.input.pointerReleased(mouse.x, mouse.y, mouse.button)
                    onPositionChanged: mouse => {
                        if (pressed)
                            page.input.pointerMoved(mouse.x, mouse.y)
                        else
                            page.input.pointerHovered(mouse.x, mouse.y)
                    }
                    onPressAndHold: page.input.longPress()
                    onWheel: wheel => page.input.wheel(wheel.angleDelta.x, wheel.angleDelta.y)
                }
            }
        }

        // Quick sends: the button that sends a file of this device, and the list of every quick
        // send. Fixed sizes: TransferListPanel.qml lists where everything sits.
        Loader {
            objectName: "transferListLayer"
            anchors.fill: parent
            active: page.panel ? page.panel.transferListVisible : false
            visible: active
            sourceComponent: Rectangle {
                color: "white"

                // Nothing under the layer takes the pointer while it is shown, hovering included.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    hoverEnabled: true
                }

                Flickable {
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: transferColumn.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    ScrollBar.vertical: ScrollBar {}

                    Column {
                        id: transferColumn
                        width: parent.width

                        Item {
                            width: 1
                            height: 28
                        }
                        Button {
                            objectName: "quickSendButton"
                            x: 24
                            width: 240
                            height: 48
                            topInset: 0
                            bottomInset: 0
                            highlighted: true
                            text: "选择要发送的文件"
                            onClicked: page.session.files.quickSendFile()
                        }
                        Item {
                            width: 1
                            height: 10
                        }
                        TransferListPanel {
                            width: transferColumn.width
                            model: page.session ? page.session.files.quickSends : null
                            opener: page.session ? page.session.files : null
                        }
                    }
                }
            }
        }

        // The chat with the peer, made while the layer is shown.
        Loader {
            objectName: "chatLayer"
            anchors.fill: parent
            active: page.panel ? page.panel.chatVisible : false
            sourceComponent: ChatPage {
                chat: page.session ? page.session.chat ?? null : null
            }
        }

        // The host's shell, made while the layer is shown; the terminal it draws stays with the
        // session, so the screen and its scroll-back come back when the layer opens again.
        Loader {
            objectName: "terminalLayer"
            anchors.fill: parent
            active: page.panel ? page.panel.terminalVisible : false
            visible: active
            focus: active
            onLoaded: item.forceActiveFocus()
            sourceComponent: TerminalView {
                objectName: "terminalView"
                terminal: page.session ? page.session.terminal ?? null : null
                controller: page.session ? page.session.terminalController ?? null : null
            }
        }

        // This device's and the peer's files, made while the layer is shown.
        Loader {
            objectName: "fileManagerLayer"
            anchors.fill: parent
            active: page.panel ? page.panel.fileManagerVisible : false
            sourceComponent: FileManagerPage {
                files: page.session ? page.session.files ?? null : null
            }
        }

        // The permission flags of this device (the peer asked, or the menu entry).
        DevicePermissionPanel {
            objectName: "permissionLayer"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 480)
            visible: page.panel ? page.panel.permissionsVisible : false
            appController: page.session ? page.session.appState : null
        }

        VirtualMousePad {
            objectName: "mousePad"
            visible: page.panel ? page.panel.mousePadMode : false
            x: page.input ? page.input.mousePadLeft : 200
            y: page.input ? page.input.mousePadTop : 200
            onMouseLeftButtonClick: page.input.padLeft()
            onMouseRightButtonClick: page.input.padRight()
            onMouseCenterUpButtonClick: page.input.padUp()
            onMouseCenterDownButtonClick: page.input.padDown()
            onDragStep: (dx, dy) => page.input.dragMousePad(dx, dy)
        }

        SpecialKeysPanel {
            objectName: "specialKeys"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.panel ? page.panel.keyboardRowVisible : false
            controller: page.input ? page.input.specialKeys : null
        }

        Column {
            objectName: "menuRail"
            x: page.menuRailLeft
            y: page.menuRailTop
            spacing: 8

            Button {
                id: menuButton
                objectName: "menuButton"
                text: "菜单"
                icon.source: page.panel && page.panel.menuVisible ? "icons/menu_open.svg"
                                                                  : "icons/menu.svg"
                onClicked: page.panel.toggleMenu()

                DragHandler {
                    target: null
                    property point last
                    // In scene coordinates: the button moves with the rail it drags.
                    onActiveChanged: {
                        if (active)
                            last = centroid.scenePosition
                    }
                    onCentroidChanged: {
                        if (!active)
                            return
                        const dx = centroid.scenePosition.x - last.x
                        const dy = centroid.scenePosition.y - last.y
                        last = centroid.scenePosition
                        page.menuRailLeft += dx
                        page.menuRailTop += dy
                    }
                }
            }

            Row {
                spacing: 4
                visible: page.panel ? page.panel.menuVisible : false

                Column {
                    spacing: 4
                    MenuRail {
                        objectName: "mainRail"
                        width: 84
                        height: page.railListHeight
                        entries: page.panel ? page.panel.mainMenu : []
                        selectedIndex: page.panel ? page.panel.selectedMenuEntry : -1
                        labelsShown: page.panel ? page.panel.menuLabelsShown : true
                        onChosen: index => page.menu.chooseMenuEntry(index)
                    }
                    RoundButton {
                        objectName: "railHangup"
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon.source: "icons/hangup.svg"
                        icon.color: "#FF5532"
                        onClicked: page.session.endSession()
                    }
                }

                MenuRail {
                    objectName: "subRail"
                    width: 84
                    height: page.railListHeight
                    visible: entries.length > 0
                    entries: page.panel ? page.panel.subMenu : []
                    selectedIndex: page.panel ? page.panel.selectedSubEntry : -1
                    labelsShown: page.panel ? page.panel.menuLabelsShown : true
                    onChosen: index => page.menu.chooseSubEntry(index)
                }
            }
        }
    }

    ConfirmActionDialog {
        id: confirmDialog
        onConfirmed: action => page.menu.confirmMenuAction(action)
    }

    VideoSettingsSheet {
        id: sizeSheet
        objectName: "videoSizeSheet"
        options: [{label: "流畅", value: "320x240"}, {label: "标清", value: "640x480"},
                  {label: "高清", value: "1280x720"}, {label: "超清", value: "1920x1080"}]
        onPicked: value => page.menu.requestVideoSize(value)
    }

    VideoSettingsSheet {
        id: fpsSheet
        objectName: "videoFpsSheet"
        options: [{label: "8", value: "8"}, {label: "15", value: "15"},
                  {label: "30", value: "30"}, {label: "60", value: "60"}]
        onPicked: value => page.menu.requestVideoFps(value)
    }

    Connections {
        target: page.menu
        function onConfirmationRequested(action) {
            confirmDialog.action = action
            confirmDialog.open()
        }
        function onVideoSizeSheetRequested() { sizeSheet.open() }
        function onVideoFpsSheetRequested() { fpsSheet.open() }
    }

    Dialog {
        id: leaveDialog
        objectName: "leaveDialog"
        title: "关闭连接"
        modal: true
        anchors.centerIn: Overlay.overlay
        Label { text: "确定要关闭连接?" }
        footer: DialogButtonBox {
            Button {
                text: "取消"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "leaveConfirm"
                text: "确定"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: page.session.endSession()
    }
}
