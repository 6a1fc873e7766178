import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One row of the device form: a grey label of fixed width and a borderless one-line field of at
// most 40 characters, on a full-width white strip.
Rectangle {
    id: row
    property string label
    property alias field: input
    property alias text: input.text
    property alias hint: input.placeholderText
    property alias readOnly: input.readOnly
    signal edited(string text)

    implicitHeight: 56
    color: "white"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        Label {
            Layout.preferredWidth: 80
            text: row.label
            color: "#888888"
            font.pixelSize: 15
        }
        TextField {
            id: input
            Layout.fillWidth: true
            maximumLength: 40
            font.pixelSize: 15
            background: Item {}
            onTextEdited: row.edited(text)
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        height: 1
        color: "#EEEEEE"
    }
}
