import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// A labelled password field of the password page, ending in the eye button that shows or hides
// the text. The page keeps the text and the hidden state; the row reports edits and eye taps.
Rectangle {
    id: row

    property string label
    property alias hint: field.placeholderText
    property alias text: field.text
    property bool obscured: true

    signal edited(string text)
    signal toggleRequested()

    implicitHeight: Math.round(ScreenAdapter.h(100))
    color: "white"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: ScreenAdapter.w(30)
        anchors.rightMargin: ScreenAdapter.w(10)
        spacing: ScreenAdapter.w(20)

        Label {
            Layout.preferredWidth: ScreenAdapter.w(150)
            text: row.label
            color: "#333333"
            font.pixelSize: Math.round(ScreenAdapter.sp(30))
        }

        TextField {
            id: field
            objectName: "passwordField"
            Layout.fillWidth: true
            maximumLength: 40
            echoMode: row.obscured ? TextInput.Password : TextInput.Normal
            font.pixelSize: Math.round(ScreenAdapter.sp(30))
            background: Item {}
            onTextEdited: row.edited(text)
        }

        ToolButton {
            objectName: "obscureButton"
            icon.source: row.obscured ? "images/eye_open.svg" : "images/eye_closed.svg"
            icon.color: "#999999"
            Accessible.name: row.obscured ? "显示密码" : "隐藏密码"
            onClicked: row.toggleRequested()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: ScreenAdapter.w(30)
        height: 1
        color: "#EEEEEE"
    }
}
