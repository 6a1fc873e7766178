// The app's main call-to-action button: dark, rounded, gold label. It is enabled exactly when it
// has something to do, i.e. when tapAction is a function; a tap runs that function.
import QtQuick
import QtQuick.Controls
import Telmora

Button {
    id: root

    property string label
    property var tapAction: null
    property real designWidth: 630
    property real designHeight: 98

    readonly property bool hasAction: typeof tapAction === "function"

    implicitWidth: ScreenAdapter.w(designWidth)
    implicitHeight: ScreenAdapter.h(designHeight)
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    enabled: hasAction
    text: label

    onClicked: {
        // tapAction holds whatever the page passed; hasAction has checked it is a function.
        if (root.hasAction)
            root.tapAction() // qmllint disable type
    }

    contentItem: Text {
        text: root.label
        color: "#FFE286"
        font.pixelSize: Math.round(ScreenAdapter.sp(32))
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: ScreenAdapter.radius(15)
        border.width: 0
        // Disabled: the same colour at half opacity (alpha 0x80).
        color: root.enabled ? "#333333" : "#80333333"
    }
}
