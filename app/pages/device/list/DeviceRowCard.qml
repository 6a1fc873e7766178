import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One device of the account as a tappable row: platform picture, online mark and ID, name line.
// An offline device is drawn on a white tint.
Pane {
    id: card
    // One row of DeviceListController.recentRows.
    property var row: ({})
    signal tapped()

    padding: 0
    Material.elevation: 1
    Material.background: row.online ? "white" : Qt.rgba(1, 1, 1, 0.7)

    ItemDelegate {
        anchors.fill: parent
        onClicked: card.tapped()
        contentItem: RowLayout {
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: Qt.rgba(1, 1, 1, 0.7)
                Image {
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    sourceSize: Qt.size(52, 52)
                    source: "icons/" + (card.row.platformIcon || "android") + ".svg"
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        visible: card.row.online === true
                        text: "[在线]"
                        color: "#38BA64"
                        font.pixelSize: 15
                    }
                    Label {
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: card.row.idText || ""
                        font.pixelSize: 15
                    }
                }
                Label {
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: card.row.nameLine || ""
                    color: "#757575"
                    font.pixelSize: 13
                }
            }
        }
    }
}
