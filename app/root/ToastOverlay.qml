import QtQuick
import QtQuick.Controls

// A short message near the bottom of the window, above every page; the information kind shows
// an outlined "i" above the text, the result kind a check mark.
Item {
    id: overlay
    objectName: "toastOverlay"

    function show(text, withInfoIcon) {
        label.text = text
        icon.source = "icons/info.svg"
        icon.objectName = "toastInfoIcon"
        icon.visible = withInfoIcon === true
        bubble.opacity = 1
        hideTimer.restart()
    }

    function showResult(text) {
        label.text = text
        icon.source = "icons/check.svg"
        icon.objectName = "toastResultIcon"
        icon.visible = true
        bubble.opacity = 1
        hideTimer.restart()
    }

    Rectangle {
        id: bubble
        objectName: "toastBubble"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 80
        width: Math.min(column.implicitWidth + 32, overlay.width - 48)
        height: column.implicitHeight + 20
        radius: 8
        color: "#CC333333"
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 180 } }

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 6

            Image {
                id: icon
                objectName: "toastInfoIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 40
                // Set when a toast is shown: no picture is decoded before the first one.
                sourceSize: Qt.size(40, 40)
                visible: false
            }
            Label {
                id: label
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, overlay.width - 80)
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: "white"
            }
        }
    }

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: bubble.opacity = 0
    }
}
