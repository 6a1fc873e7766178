import QtQuick
import QtQuick.Controls

// One shown question: its title, a trailing arrow, a light line under it. A tap opens its answer.
ItemDelegate {
    id: item

    property string title
    property string route

    text: title
    onClicked: router.toNamed(item.route)

    Label {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: "›"
        color: "#CCCCCC"
        font.pixelSize: 20
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: "#EEEEEE"
    }
}
