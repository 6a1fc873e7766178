import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// "确定要退出吗?": asked before the app's main window closes.
Dialog {
    id: dialog
    objectName: "exitConfirmDialog"
    title: "提示"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(360, parent ? parent.width - 48 : 360)

    Label {
        text: "确定要退出吗?"
        font.pixelSize: 15
    }

    footer: DialogButtonBox {
        Button {
            objectName: "exitCancel"
            text: "取消"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "exitConfirm"
            text: "确定"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
