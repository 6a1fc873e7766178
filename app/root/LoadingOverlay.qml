import QtQuick
import QtQuick.Controls

// Blocks input and shows a spinner while the app waits for something.
Rectangle {
    objectName: "loadingOverlay"
    color: "#40000000"
    visible: false

    MouseArea { anchors.fill: parent; hoverEnabled: true }
    BusyIndicator { anchors.centerIn: parent; running: parent.visible }
}
