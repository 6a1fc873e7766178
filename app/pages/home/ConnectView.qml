import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The connect tab: connect to a device by ID and password, this device's ID and the
// allow-control switch, the account's recent devices and the app's version. Used by the home
// page's first tab and by the page of "/connect".
Page {
    id: view
    property QtObject home          // HomeController
    property QtObject session       // SessionController
    property QtObject appState      // AppController
    property QtObject deviceList    // DeviceListController
    property QtObject versionInfo   // VersionInfoController
    property QtObject homeTabs      // HomeTabController (null on "/connect")

    readonly property string ownId: appState && appState.thisDevice.connId
                                    ? appState.thisDevice.connId : ""

    header: AppBar {
        title: "Telmora"
        showBack: false
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        clip: true

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 14

            DeviceIdField {
                id: deviceIdField
                objectName: "deviceIdField"
                Layout.fillWidth: true
                placeholderText: "请输入设备ID"
                leftPadding: 44
                background: Rectangle { radius: 40; color: "#EEF3F4" }
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 14
                    width: 20
                    height: 20
                    sourceSize: Qt.size(40, 40)
                    source: "icons/device_id.svg"
                }
            }

            TextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                placeholderText: "连接密码"
                echoMode: view.home && !view.home.passwordHidden ? TextInput.Normal
                                                                  : TextInput.Password
                passwordCharacter: "•"
                leftPadding: 44
                rightPadding: 48
                background: Rectangle { radius: 40; color: "#EEF3F4" }
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 14
                    width: 20
                    height: 20
                    source: "../account/images/lock_outline.png"
                }
                ToolButton {
                    objectName: "passwordEye"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon.source: view.home && view.home.passwordHidden ? "../account/settings/images/eye_open.svg"
                                                          : "../account/settings/images/eye_closed.svg"
                    onClicked: view.home.togglePasswordHidden()
                }
            }

            Label {
                objectName: "readyLine"
                Layout.alignment: Qt.AlignHCenter
                text: view.session && view.session.signalling.open ? "本设备已准备好连接了" : " "
                color: "#38BA64"
                font.pixelSize: 14
            }

            Button {
                objectName: "connectButton"
                Layout.fillWidth: true
                highlighted: true
                icon.source: "icons/connect.svg"
                text: "立即连接"
                onClicked: view.home.connect(deviceIdField.text, passwordField.text)
            }

            ProgressBar {
                objectName: "connectProgress"
                Layout.fillWidth: true
                visible: view.session && view.session.progress > 0
                value: view.session ? view.session.progress : 0
            }

            Pane {
                Layout.fillWidth: true
                Material.elevation: 1
                Material.background: "white"
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: "本设备ID:"
                        font.pixelSize: 14
                    }
                    Label {
                        objectName: "ownIdLine"
                        Layout.alignment: Qt.AlignHCenter
                        text: view.ownId
                        font.pixelSize: 25
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: "允许控制本设备"
                            font.pixelSize: 15
                        }
                        Switch {
                            id: allowControl
                            objectName: "allowControlSwitch"
                            checked: view.session ? view.session.hostService.serviceIsOpen : false
                            onToggled: {
                                view.home.setAllowControl(checked)
                                // The switch shows the service, not the tap: a start that is
                                // still waiting for the warning dialog leaves it off.
                                checked = Qt.binding(() => view.session
                                                     ? view.session.hostService.serviceIsOpen
                                                     : false)
                            }
                        }
                        ToolButton {
                            objectName: "thisDeviceSettings"
                            text: "\u2699"
                            font.pixelSize: 20
                            enabled: view.homeTabs !== null
                            onClicked: view.homeTabs.switchHomeTab(1)
                        }
                    }
                }
            }

            Label {
                text: "最近连接"
                font.pixelSize: 16
                font.bold: true
            }

            Button {
                objectName: "signInButton"
                visible: view.appState ? !view.appState.loggedIn : false
                flat: true
                text: "立即登录"
                Material.foreground: Material.accent
                onClicked: router.toNamed("/login")
            }

            Repeater {
                objectName: "recentRows"
                model: view.appState && view.appState.loggedIn && view.deviceList
                       ? view.deviceList.recentRows : []
                delegate: DeviceRowCard {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredHeight: 64
                    Layout.margins: 10
                    row: modelData
                    onTapped: view.home.connectToRecent(modelData.connId, modelData.cryptConnPwd)
                }
            }

            Label {
                objectName: "versionLine"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 12
                text: view.versionInfo ? view.versionInfo.versionLine : ""
                color: "#9E9E9E"
                font.pixelSize: 12
            }
        }
    }
}
