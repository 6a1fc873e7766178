import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The session's page on both ends: a stack of layers, each shown while its flag of the session
// controller is on. The controller sees the host's video; the host sees that it is controlled.
// The menus, the mouse pad and the overlays of chat, terminal and files join as they are built.
AppPage {
    id: page
    objectName: "controlPanelPage"

    readonly property QtObject session: page.controller

    // The menu rail's place; the menu button drags it.
    property real menuRailTop: 60
    property real menuRailLeft: 0
    property real menuRailHeight: 400

    focus: true
    Keys.onEscapePressed: leaveDialog.open()
    Keys.onBackPressed: leaveDialog.open()

    Item {
        anchors.fill: parent
        clip: true

        SessionStatusPanel {
            objectName: "statusLayer"
            anchors.fill: parent
            visible: page.session ? page.session.statusPanelVisible : false
            session: page.session
        }

        Item {
            objectName: "videoLayer"
            anchors.fill: parent
            visible: page.session ? page.session.remoteVideoShown : false

            Rectangle {
                objectName: "videoBox"
                anchors.centerIn: parent
                width: page.session ? page.session.fittedVideoWidth : 540
                height: page.session ? page.session.fittedVideoHeight : 360
                color: Qt.rgba(0, 0, 0, 0.1)
                clip: true

                // The media plug-in draws the remote video; without it the box stays empty.
                Loader {
                    id: remoteVideo
                    anchors.fill: parent
                    active: parent.visible && page.session && page.session.remoteVideoTrackId !== ""
                    source: "RemoteVideoView.qml"
                    onLoaded: item.trackId = Qt.binding(() => page.session.remoteVideoTrackId)
                }
            }
        }

        Column {
            objectName: "menuRail"
            x: page.menuRailLeft
            y: page.menuRailTop
            width: 250
            spacing: 8

            Button {
                id: menuButton
                objectName: "menuButton"
                text: "菜单"
                icon.source: page.session && page.session.menuVisible ? "icons/menu_open.svg"
                                                                      : "icons/menu.svg"
                onClicked: page.session.toggleMenu()

                DragHandler {
                    target: null
                    property point last
                    onActiveChanged: {
                        if (active)
                            last = centroid.position
                    }
                    onCentroidChanged: {
                        if (!active)
                            return
                        const dx = centroid.position.x - last.x
                        const dy = centroid.position.y - last.y
                        let room = page.height - page.menuRailTop
                        if (room > 600)
                            room = 600
                        page.menuRailLeft += dx
                        page.menuRailTop += dy
                        page.menuRailHeight = room
                    }
                }
            }

            Pane {
                objectName: "mainRail"
                visible: page.session ? page.session.menuVisible : false
                width: 72
                height: Math.max(0, page.menuRailHeight - 70)
                padding: 4
                Material.elevation: 2

                ToolButton {
                    objectName: "railHangup"
                    anchors.horizontalCenter: parent.horizontalCenter
                    icon.source: "icons/hangup.svg"
                    icon.color: "#FF5532"
                    onClicked: page.session.endSession()
                }
            }
        }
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
