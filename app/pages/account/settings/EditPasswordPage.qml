import QtQuick
import QtQuick.Controls
import Telmora

// The page of "/edit-password": the current and the new password; "完成" sends the change. The
// eye button of either field shows or hides both.
AppPage {
    id: page
    objectName: "editPasswordPage"

    readonly property EditPasswordController password:
        page.controller as EditPasswordController

    header: AppBar {
        title: "修改密码"
        onBackRequested: router.back()

        ToolButton {
            objectName: "submitButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "完成"
            onClicked: if (page.password) page.password.submit()
        }
    }

    Column {
        width: parent.width

        PasswordEntryRow {
            objectName: "currentPasswordRow"
            width: parent.width
            label: "当前密码"
            text: page.password ? page.password.currentPassword : ""
            obscured: page.password ? page.password.obscured : true
            onEdited: (text) => { if (page.password) page.password.currentPassword = text }
            onToggleRequested: if (page.password) page.password.toggleObscured()
        }

        PasswordEntryRow {
            objectName: "newPasswordRow"
            width: parent.width
            label: "新密码"
            hint: "请输入6~40个字符"
            text: page.password ? page.password.newPassword : ""
            obscured: page.password ? page.password.obscured : true
            onEdited: (text) => { if (page.password) page.password.newPassword = text }
            onToggleRequested: if (page.password) page.password.toggleObscured()
        }
    }
}
