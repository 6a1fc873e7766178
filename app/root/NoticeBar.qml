import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A notice with a title and a text that floats at the top of the window for 3 seconds.
Rectangle {
    id: bar
    objectName: "noticeBar"
    anchors.horizontalCenter: parent.horizontalCenter
    width: Math.min(560, parent.width - 32)
    height: column.implicitHeight + 24
    y: shown ? 16 : -height - 16
    radius: 10
    color: "#F0333333"
    visible: y > -height - 16

    property bool shown: false

    function show(title, text) {
        titleLabel.text = title
        textLabel.text = text
        shown = true
        hideTimer.restart()
    }

    Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4
        Label { id: titleLabel; color: "white"; font.bold: true; width: parent.width; elide: Text.ElideRight }
        Label { id: textLabel; color: "white"; width: parent.width; wrapMode: Text.WordWrap }
    }

    Timer {
        id: hideTimer
        interval: 3000
        onTriggered: bar.shown = false
    }
}
