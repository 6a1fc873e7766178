import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The home page's "本机" tab: this device's ID, its connection password, the host service and
// the permission settings.
Page {
    id: view

    // Copying, the new password, the service switch and the signalling state.
    property ThisDeviceActions actions
    // Whether the password is shown.
    property HomeController home
    // SessionController: the device ID, the password and whether the service is on.
    property QtObject session
    // AppController: the permission flags.
    property QtObject appState

    readonly property color onColor: "#38BA64"
    readonly property color offColor: "#FF5532"
    readonly property string ownId: view.session ? view.session.selfId : ""
    readonly property string connPwd: view.session ? view.session.connPwd : ""
    readonly property bool connPwdHidden: view.home ? view.home.connPwdHidden : true
    readonly property bool serviceOpen: view.session ? view.session.hostService.serviceIsOpen
                                                     : false
    readonly property bool signallingOpen: view.session ? view.session.signalling.open : false

    header: AppBar {
        objectName: "thisDeviceBar"
        title: "本机"
        showBack: false
    }

    component Heading: RowLayout {
        property alias text: headingLabel.text
        property alias iconSource: headingIcon.source
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        Image {
            id: headingIcon
            visible: String(source) !== ""
            sourceSize.width: 22
            sourceSize.height: 22
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
        }
        Label {
            id: headingLabel
            Layout.fillWidth: true
            color: "#333333"
            font.pixelSize: 16
            font.bold: true
        }
    }

    component LineCard: Pane {
        default property alias content: line.data
        Layout.fillWidth: true
        padding: 12
        background: Rectangle { color: "white"; radius: 8 }
        RowLayout {
            id: line
            width: parent.width
            spacing: 4
        }
    }

    Flickable {
        objectName: "thisDeviceBody"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            Heading {
                objectName: "deviceIdHeading"
                text: "本设备ID"
                iconSource: "icons/device.svg"
            }
            LineCard {
                Label {
                    objectName: "deviceIdText"
                    Layout.fillWidth: true
                    text: view.actions ? view.actions.groupDigits(view.ownId) : view.ownId
                    color: "#333333"
                    font.pixelSize: 24
                    elide: Text.ElideRight
                }
                ToolButton {
                    objectName: "copyDeviceIdButton"
                    icon.source: "icons/copy.svg"
                    icon.color: "#999999"
                    Accessible.name: "复制设备ID"
                    onClicked: view.actions.copyToClipboard(view.ownId)
                }
            }

            Heading {
                objectName: "connPwdHeading"
                text: "连接密码"
                iconSource: "icons/key.svg"
            }
            LineCard {
                Label {
                    objectName: "connPwdText"
                    Layout.fillWidth: true
                    text: view.connPwdHidden ? "******" : view.connPwd
                    color: "#333333"
                    font.pixelSize: 24
                    elide: Text.ElideRight
                }
                ToolButton {
                    objectName: "toggleConnPwdButton"
                    // The icon shows the state: a struck-through eye while the password is hidden.
                    icon.source: view.connPwdHidden ? "icons/visibility_off.svg"
                                                    : "icons/visibility.svg"
                    icon.color: "#999999"
                    Accessible.name: view.connPwdHidden ? "显示密码" : "隐藏密码"
                    onClicked: view.home.toggleConnPwdHidden()
                }
                ToolButton {
                    objectName: "newConnPwdButton"
                    icon.source: "icons/refresh.svg"
                    icon.color: "#999999"
                    Accessible.name: "新密码"
                    onClicked: view.actions.regenerateConnPwd()
                }
                ToolButton {
                    objectName: "copyConnPwdButton"
                    icon.source: "icons/copy.svg"
                    icon.color: "#999999"
                    Accessible.name: "复制密码"
                    // The password itself, also while it is shown as "******".
                    onClicked: view.actions.copyToClipboard(view.connPwd)
                }
            }

            Heading {
                objectName: "serviceHeading"
                text: "服务状态"
                iconSource: view.signallingOpen ? "icons/signal_open.svg"
                                                : "icons/signal_closed.svg"
            }
            LineCard {
                Label {
                    objectName: "serviceStateText"
                    Layout.fillWidth: true
                    text: view.serviceOpen ? "已开启" : "未开启"
                    color: view.serviceOpen ? view.onColor : view.offColor
                    font.pixelSize: 18
                }
                Button {
                    objectName: "serviceButton"
                    id: serviceButton
                    text: view.serviceOpen ? "关闭服务" : "开启服务"
                    contentItem: Label {
                        text: serviceButton.text
                        color: "white"
                        font.pixelSize: 14
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    // Red to switch the service off, green to switch it on.
                    background: Rectangle {
                        implicitWidth: 96
                        implicitHeight: 36
                        radius: 18
                        color: view.serviceOpen ? view.offColor : view.onColor
                        opacity: serviceButton.pressed ? 0.8 : 1
                    }
                    onClicked: view.serviceOpen ? view.actions.stopService()
                                                : view.actions.startService()
                }
            }

            Heading {
                objectName: "permissionHeading"
                text: "权限设置"
            }
            DevicePermissionPanel {
                objectName: "permissionPanel"
                Layout.fillWidth: true
                appController: view.appState
            }
        }
    }
}
