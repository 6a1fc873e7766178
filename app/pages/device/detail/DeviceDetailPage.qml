import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// The page of "/device-detail": the device's name (editable), its ID (read-only) and its
// connection password ("******" keeps it), "完成" to save, and the removal below.
AppPage {
    id: page
    objectName: "deviceDetailPage"

    readonly property DeviceDetailController detail: page.controller as DeviceDetailController

    header: AppBar {
        title: "设备详情"
        onBackRequested: router.back()

        ToolButton {
            objectName: "saveButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "完成"
            onClicked: if (page.detail) page.detail.save()
        }
    }

    background: Rectangle { color: "#F5F5F5" }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        spacing: 0

        DeviceFormRow {
            objectName: "nameRow"
            Layout.fillWidth: true
            label: "设备名称"
            hint: "请输入2~40个字符"
            text: page.detail ? page.detail.name : ""
            onEdited: (text) => { if (page.detail) page.detail.name = text }
        }
        DeviceFormRow {
            objectName: "deviceIdRow"
            Layout.fillWidth: true
            label: "设备ID"
            hint: "请输入2~40个字符"
            readOnly: true
            text: page.detail ? page.detail.deviceId : ""
        }
        DeviceFormRow {
            objectName: "passwordRow"
            Layout.fillWidth: true
            label: "连接密码"
            hint: "请输入4~20个字符"
            text: page.detail ? page.detail.password : ""
            onEdited: (text) => { if (page.detail) page.detail.password = text }
        }
        Button {
            objectName: "deleteDeviceButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            flat: true
            text: "删除此设备"
            onClicked: deleteDialog.open()
        }
    }

    DeleteDeviceDialog {
        id: deleteDialog
        controller: page.detail
    }
}
