import QtQuick
import QtQuick.Controls
import Telmora

// Asks before a device leaves the account: "取消" only closes, "确定" closes and removes it.
Dialog {
    id: dialog
    property DeviceDetailController controller

    objectName: "deleteDeviceDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    title: "提示"

    Label { text: "确定要删除此设备？" }

    footer: DialogButtonBox {
        Button {
            objectName: "deleteCancelButton"
            text: "取消"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "deleteConfirmButton"
            text: "确定"
            flat: true
            onClicked: {
                dialog.close()
                if (dialog.controller)
                    dialog.controller.confirmDelete()
            }
        }
    }
}
