import QtQuick
import Telmora

// The page of "/setting": the signed-in account, the password change, sign-out and the deletion
// of the account.
AppPage {
    id: page
    objectName: "accountSettingsPage"

    readonly property AccountSettingsController settings:
        page.controller as AccountSettingsController

    header: AppBar {
        title: "设置"
        onBackRequested: router.back()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: rows
            width: parent.width

            AccountHeader {
                width: parent.width
                userName: page.settings ? page.settings.userName : "--"
            }

            AccountSettingsRow {
                objectName: "phoneRow"
                width: parent.width
                label: "手机号"
                value: page.settings ? page.settings.userName : "--"
            }
            AccountSettingsRow {
                objectName: "editPasswordRow"
                width: parent.width
                label: "修改密码"
                showArrow: true
                tappable: true
                onTapped: router.toNamed("/edit-password")
            }
            AccountSettingsRow {
                objectName: "nickNameRow"
                width: parent.width
                label: "昵称"
                value: page.settings ? page.settings.nickName : "--"
            }

            Item { width: 1; height: ScreenAdapter.h(20) }

            AccountSettingsRow {
                objectName: "logoutRow"
                width: parent.width
                label: "退出登录"
                centred: true
                tappable: true
                onTapped: logoutDialog.open()
            }

            Item { width: 1; height: ScreenAdapter.h(20) }

            AccountSettingsRow {
                objectName: "deleteAccountRow"
                width: parent.width
                label: "注销账号(将清除账号信息)"
                showArrow: true
                tappable: true
                onTapped: deleteDialog.open()
            }
        }
    }

    LogoutConfirmDialog {
        id: logoutDialog
        controller: page.settings
    }

    DeleteAccountDialog {
        id: deleteDialog
        controller: page.settings
    }
}
