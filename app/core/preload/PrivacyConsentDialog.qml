import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// First-run consent to the user agreement and privacy policy. It cannot be dismissed by a tap
// outside; the back action (Escape) closes the app like "暂不使用".
Dialog {
    id: dialog
    property var controller

    objectName: "privacyConsentDialog"
    title: "用户协议与隐私政策"
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 48 : 420)
    focus: true

    onOpened: acceptButton.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 8
        Keys.onEscapePressed: dialog.controller.declineConsent()
        Keys.onBackPressed: dialog.controller.declineConsent()

        Label {
            Layout.fillWidth: true
            text: "请阅读并理解下面的文件中的条款，如果你同意，请点击同意，开始使用。"
            wrapMode: Text.WordWrap
            font.pixelSize: 14
        }
        Button {
            objectName: "agreementLink"
            flat: true
            padding: 0
            text: "《用户协议 与 隐私政策》"
            font.pixelSize: 14
            Material.foreground: Material.accent
            onClicked: dialog.controller.openAgreement()
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "declineButton"
            text: "暂不使用"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: dialog.controller.declineConsent()
            Keys.onEscapePressed: dialog.controller.declineConsent()
        }
        Button {
            id: acceptButton
            objectName: "acceptButton"
            text: "同意，开始使用"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            onClicked: dialog.controller.acceptConsent()
            Keys.onReturnPressed: dialog.controller.acceptConsent()
            Keys.onEnterPressed: dialog.controller.acceptConsent()
            Keys.onEscapePressed: dialog.controller.declineConsent()
        }
    }
}
