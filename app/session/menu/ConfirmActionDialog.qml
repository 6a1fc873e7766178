import QtQuick
import QtQuick.Controls

// Asks before a power, restart, lock or Ctrl+Alt+Del reaches the peer.
Dialog {
    id: dialog
    // The menu action waiting for the answer.
    property string action: ""
    signal confirmed(string action)

    objectName: "confirmActionDialog"
    title: "提示"
    modal: true
    anchors.centerIn: Overlay.overlay
    Label { text: "确定要执行操作吗?" }
    footer: DialogButtonBox {
        Button {
            objectName: "confirmCancel"
            text: "取消"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "confirmOk"
            text: "确定"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: dialog.confirmed(dialog.action)
}
