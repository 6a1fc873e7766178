import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The warning before the host service starts: never open it for strangers. "确定" starts the
// service; the box turns the warning off for later manual starts.
Dialog {
    id: dialog
    property HostService service

    objectName: "hostServiceWarningDialog"
    title: "警告提示"
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, parent ? parent.width - 48 : 440)

    contentItem: ColumnLayout {
        spacing: 10
        Label {
            Layout.fillWidth: true
            text: "请勿为不可信任的陌生人打开被控服务"
            wrapMode: Text.WordWrap
            font.pixelSize: 15
        }
        Image {
            Layout.fillWidth: true
            Layout.preferredHeight: 300
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            // Loaded when the dialog shows, not with the root view.
            source: dialog.visible && dialog.service ? dialog.service.serviceWarningImage : ""
        }
        RowLayout {
            CheckBox {
                objectName: "dontShowAgain"
                checked: dialog.service ? dialog.service.warningDontShowAgain : false
                Material.accent: "#E53935"
                onClicked: dialog.service.toggleWarningDontShowAgain()
            }
            Label {
                text: "知道了，不再显示警告信息"
                font.pixelSize: 14
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cancelButton"
            text: "取消"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "confirmButton"
            text: "确定"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    onAccepted: service.confirmWarning()
    onRejected: service.cancelWarning()
}
