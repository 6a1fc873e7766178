import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One device of the account on the device list page: the platform picture (with a green dot
// while the device is online), the online mark, the ID and the name line, how long ago it was
// last connected, "查看" for its details, and below it the connection's progress while this is
// the row last tapped.
Pane {
    id: card
    // One row of DeviceListController.rows.
    property var row: ({})
    // The connection progress to show under the row (0: none).
    property real progress: 0
    signal tapped()
    signal detailsRequested()

    padding: 0
    Material.elevation: 1
    background: Rectangle { color: "white"; radius: 4 }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        ItemDelegate {
            objectName: "deviceRowTap"
            Layout.fillWidth: true
            onClicked: card.tapped()
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 20
                    color: "white"
                    border.color: "#EEEEEE"
                    Image {
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        sourceSize: Qt.size(52, 52)
                        source: "icons/" + (card.row.platformIcon || "android") + ".svg"
                    }
                    Rectangle {
                        objectName: "onlineBadge"
                        visible: card.row.online === true
                        width: 10
                        height: 10
                        radius: 5
                        color: "#38BA64"
                        x: 0
                        y: 0
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "onlineMark"
                        visible: card.row.online === true
                        text: "[在线]"
                        color: "#38BA64"
                        font.pixelSize: 14
                    }
                    Label {
                        objectName: "idText"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: card.row.idText || ""
                        font.pixelSize: 15
                    }
                    Label {
                        objectName: "nameLine"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: card.row.nameLine || ""
                        font.pixelSize: 14
                    }
                    Label {
                        objectName: "lastConnText"
                        visible: text.length > 0
                        text: card.row.lastConnText || ""
                        color: "#9E9E9E"
                        font.pixelSize: 12
                    }
                }
                Button {
                    objectName: "detailsButton"
                    flat: true
                    text: "查看"
                    onClicked: card.detailsRequested()
                }
            }
        }
        ProgressBar {
            objectName: "connectProgress"
            Layout.fillWidth: true
            visible: card.progress > 0
            value: card.progress
        }
    }
}
