import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// What each end sees under the video: the host is told it is being controlled and can end the
// session; the controller is told the connection is up.
Item {
    id: panel
    property QtObject session

    readonly property bool controlled: session ? session.controlledSide : false

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Label {
            objectName: "statusText"
            Layout.alignment: Qt.AlignHCenter
            text: panel.controlled ? "本设备被远程连接中" : "连接成功，请规范使用。"
            font.pixelSize: 20
        }
        Label {
            objectName: "statusHint"
            Layout.alignment: Qt.AlignHCenter
            visible: !panel.controlled
            text: "点击功能菜单开始控制"
            color: "#757575"
            font.pixelSize: 15
        }
        Button {
            objectName: "endRemoteButton"
            Layout.alignment: Qt.AlignHCenter
            visible: panel.controlled
            highlighted: true
            Material.accent: "#FF5532"
            icon.source: "icons/hangup.svg"
            text: "结束远程"
            onClicked: panel.session.endRemoteControl()
        }
    }
}
