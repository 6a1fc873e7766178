import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A bottom sheet of choices (capture sizes or frame rates). A choice is sent at once and the
// sheet stays open; "关闭" closes it.
Drawer {
    id: sheet
    // [{label, value}]
    property var options: []
    signal picked(string value)

    edge: Qt.BottomEdge
    width: parent ? parent.width : 400
    height: column.implicitHeight + 16

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 0

        Repeater {
            model: sheet.options
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                ItemDelegate {
                    objectName: "sheetOption_" + modelData.value
                    Layout.fillWidth: true
                    text: modelData.label
                    onClicked: sheet.picked(modelData.value)
                }
                MenuSeparator { Layout.fillWidth: true }
            }
        }
        Button {
            objectName: "sheetClose"
            Layout.fillWidth: true
            text: "关闭"
            flat: true
            onClicked: sheet.close()
        }
    }
}
