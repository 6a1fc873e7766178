import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// Makes a folder in the shown folder: "确定" creates it and leaves the dialog open for another,
// "取消" closes it, a tap outside does not. Fixed size, centred (see FileManagerPage.qml).
Dialog {
    id: dialog
    objectName: "createFolderDialog"

    signal create(string name)

    title: "创建文件夹"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 400
    height: 200
    closePolicy: Popup.NoAutoClose
    onOpened: nameField.forceActiveFocus()

    TextField {
        id: nameField
        objectName: "createFolderName"
        width: parent.width
        placeholderText: "输入文件夹名字"
    }

    footer: Item {
        height: 64
        Button {
            objectName: "createFolderCancel"
            anchors.right: okButton.left
            anchors.rightMargin: 4
            y: 12
            width: 88
            height: 40
            flat: true
            text: "取消"
            onClicked: dialog.close()
        }
        Button {
            id: okButton
            objectName: "createFolderOk"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 12
            width: 88
            height: 40
            flat: true
            text: "确定"
            onClicked: dialog.create(nameField.text)
        }
    }
}
