import QtQuick
import QtQuick.Controls
import Telmora

// The peer asked for something this device does not allow: offer the permission layer.
Dialog {
    id: dialog
    property PermissionGate gate
    property string flag: ""

    objectName: "permissionPromptDialog"
    title: "对方申请权限"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 48 : 420)
    Label {
        width: parent.width
        wrapMode: Text.WordWrap
        text: "对方申请 " + dialog.flag + " 权限，是否转到权限页面"
    }
    footer: DialogButtonBox {
        Button {
            objectName: "permissionPromptCancel"
            text: "Cancel"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "permissionPromptOk"
            text: "Ok"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: dialog.gate.answerPermissionPrompt(true)
    onRejected: dialog.gate.answerPermissionPrompt(false)
}
