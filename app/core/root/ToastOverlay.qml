import QtQuick
import QtQuick.Controls

// A short message near the bottom of the window, above every page.
Item {
    id: overlay
    objectName: "toastOverlay"

    function show(text) {
        label.text = text
        bubble.opacity = 1
        hideTimer.restart()
    }

    Rectangle {
        id: bubble
        objectName: "toastBubble"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 80
        width: Math.min(label.implicitWidth + 32, overlay.width - 48)
        height: label.implicitHeight + 20
        radius: 8
        color: "#CC333333"
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 180 } }

        Label {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, overlay.width - 80)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: "white"
        }
    }

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: bubble.opacity = 0
    }
}
