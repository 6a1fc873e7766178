import QtQuick

// The special-keys row: twelve toggle buttons side by side with square corners. A button shows
// selected while its flag in the controller is on (only the four sticky modifiers stay on).
Row {
    id: panel

    // The SpecialKeysController.
    property QtObject controller: null
    property real keyWidth: 56
    property real keyHeight: 36

    readonly property var labels: ["Ctrl", "Alt", "Shift", "meta", "Esc", "Insert", "Delete",
        "Home", "End", "PgUp", "PgDown", "Tab"]

    Repeater {
        model: panel.labels

        delegate: Rectangle {
            id: key

            required property int index
            required property string modelData
            readonly property bool selected: panel.controller !== null
                && panel.controller.flags[index] === true

            objectName: "specialKey" + index
            width: panel.keyWidth
            height: panel.keyHeight
            radius: 0
            color: selected ? "#1E88E5" : "#F5F5F5"
            border.color: "#BDBDBD"
            border.width: 1

            Text {
                anchors.centerIn: parent
                text: key.modelData
                color: key.selected ? "#FFFFFF" : "#212121"
                font.pixelSize: 14
            }

            TapHandler {
                onTapped: {
                    if (panel.controller)
                        panel.controller.onSpecialKeyPressed(key.index)
                }
            }
        }
    }
}
