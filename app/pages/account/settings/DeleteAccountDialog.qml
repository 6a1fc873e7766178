import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// Asks before the account is deleted. "确定" starts the deletion and the dialog stays open until
// the server has answered; "取消" closes it.
Dialog {
    id: dialog

    property AccountSettingsController controller

    objectName: "deleteAccountDialog"
    title: "提示"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 48 : 420)

    contentItem: ColumnLayout {
        Label {
            Layout.fillWidth: true
            text: "确定要执行注销操作吗?所有数据将清除"
            wrapMode: Text.WordWrap
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "deleteCancelButton"
            text: "取消"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "deleteConfirmButton"
            text: "确定"
            flat: true
            enabled: !(dialog.controller && dialog.controller.deleting)
            // Not an accepting role: the dialog must stay open while the request is under way.
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: if (dialog.controller) dialog.controller.confirmDeletion()
        }
    }

    Connections {
        target: dialog.controller
        function onDeletionFinished() { dialog.close() }
    }
}
