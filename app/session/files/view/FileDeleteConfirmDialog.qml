import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A yes/no question of the delete flow: "Ok" answers yes, "Cancel" no, a tap outside closes it
// without an answer. The answer is handed on once the dialog has closed, so a next question can
// open it again. Fixed size, centred (see FileManagerPage.qml).
Dialog {
    id: dialog
    objectName: "deleteConfirmDialog"

    property alias text: body.text
    // 1 yes, 0 no, -1 closed without a choice.
    property int verdict: -1
    signal settled(int verdict)

    function ask(title, text) {
        dialog.title = title
        body.text = text
        verdict = -1
        open()
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 400
    height: 200
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onClosed: {
        const answer = verdict
        Qt.callLater(() => dialog.settled(answer))
    }

    Label {
        id: body
        objectName: "deleteConfirmText"
        width: parent.width
        wrapMode: Text.WrapAnywhere
        elide: Text.ElideMiddle
        maximumLineCount: 3
    }

    footer: Item {
        height: 64
        Button {
            objectName: "deleteConfirmCancel"
            anchors.right: okButton.left
            anchors.rightMargin: 4
            y: 12
            width: 88
            height: 40
            flat: true
            text: "Cancel"
            onClicked: {
                dialog.verdict = 0
                dialog.close()
            }
        }
        Button {
            id: okButton
            objectName: "deleteConfirmOk"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 12
            width: 88
            height: 40
            flat: true
            text: "Ok"
            onClicked: {
                dialog.verdict = 1
                dialog.close()
            }
        }
    }
}
