import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The page of "/edit-nickname": one field for the new nickname; "完成" sends it. The field starts
// empty, the current nickname is not filled in.
AppPage {
    id: page
    objectName: "editNicknamePage"

    readonly property EditNicknameController nickname:
        page.controller as EditNicknameController

    header: AppBar {
        title: "修改昵称"
        // A dark bar: the title, the back arrow and the action are white.
        Material.foreground: "white"
        background: Rectangle { color: "#333333" }
        onBackRequested: router.back()

        ToolButton {
            objectName: "submitButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "完成"
            onClicked: if (page.nickname) page.nickname.submit()
        }
    }

    Rectangle {
        width: parent.width
        height: Math.round(ScreenAdapter.h(100))
        color: "white"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: ScreenAdapter.w(30)
            anchors.rightMargin: ScreenAdapter.w(30)
            spacing: ScreenAdapter.w(20)

            Label {
                Layout.preferredWidth: ScreenAdapter.w(150)
                text: "昵称"
                color: "#333333"
                font.pixelSize: Math.round(ScreenAdapter.sp(30))
            }

            TextField {
                objectName: "nickNameField"
                Layout.fillWidth: true
                placeholderText: "请输入1~40个字符"
                maximumLength: 40
                font.pixelSize: Math.round(ScreenAdapter.sp(30))
                background: Item {}
                text: page.nickname ? page.nickname.nickName : ""
                onTextEdited: if (page.nickname) page.nickname.nickName = text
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
}
