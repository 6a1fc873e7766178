import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// Who is signed in, the way to the settings, and the card "常用功能". Used by the home page's
// fourth tab and by the page of "/my".
Page {
    id: view
    property QtObject mine

    header: AppBar {
        title: ""
        showBack: false
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16

            ItemDelegate {
                objectName: "mineHeader"
                Layout.fillWidth: true
                onClicked: router.toNamed("/setting")
                contentItem: RowLayout {
                    spacing: 12
                    Image {
                        source: "../account/settings/images/person.svg"
                        sourceSize: Qt.size(48, 48)
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                    }
                    Label {
                        objectName: "mineDisplayName"
                        Layout.fillWidth: true
                        text: view.mine ? view.mine.displayName : ""
                        font.pixelSize: 18
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    ToolButton {
                        objectName: "mineHeaderArrow"
                        text: "›"
                        font.pixelSize: 24
                        onClicked: router.toNamed("/setting")
                    }
                }
            }

            Pane {
                Layout.fillWidth: true
                padding: 0
                Material.elevation: 1
                background: Rectangle { color: "white"; radius: 8 }

                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    Label {
                        text: "常用功能"
                        font.bold: true
                        color: "#333333"
                        font.pixelSize: 16
                        Layout.margins: 16
                    }
                    Repeater {
                        objectName: "mineEntries"
                        model: view.mine ? view.mine.menuEntries : []
                        delegate: ItemDelegate {
                            required property var modelData
                            Layout.fillWidth: true
                            text: modelData.label
                            onClicked: router.toNamed(modelData.route)
                            Label {
                                anchors.right: parent.right
                                anchors.rightMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                text: "›"
                                color: "#999999"
                                font.pixelSize: 20
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.leftMargin: 16
                                height: 1
                                color: "#EEEEEE"
                            }
                        }
                    }
                }
            }
        }
    }
}
