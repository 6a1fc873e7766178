import QtQuick
import QtQuick.Layouts
import Telmora

// The clear icon at the end of an input row. The page decides when it shows; a tap reports it.
Image {
    id: icon

    signal tapped()

    source: "../images/input_icon_close.png"
    Layout.preferredWidth: ScreenAdapter.w(32)
    Layout.preferredHeight: ScreenAdapter.w(32)
    sourceSize: Qt.size(96, 96)
    fillMode: Image.PreserveAspectFit

    MouseArea {
        // A finger needs more room than the icon's few pixels.
        anchors.centerIn: parent
        width: Math.max(parent.width, 40)
        height: Math.max(parent.height, 40)
        onClicked: icon.tapped()
    }
}
