import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// "权限申请": lists what a feature needs (icon, title, subtitle per row) and reports the user's
// answer to the PermissionPrompt that asked. Only "确定" grants; "取消" and any other way of
// closing the dialog refuse.
Popup {
    id: dialog

    property PermissionPrompt prompt
    property var rows: []

    objectName: "permissionRequestDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.round(ScreenAdapter.w(600))
    padding: 0

    // Closing without a button answer (Escape, a press outside) refuses; an answered request is
    // no longer open, so the second answer is ignored.
    onClosed: {
        if (dialog.prompt)
            dialog.prompt.answer(false)
    }

    function reply(granted) {
        if (dialog.prompt)
            dialog.prompt.answer(granted)
        dialog.close()
    }

    Connections {
        target: dialog.prompt
        function onPermissionRequested(rows) {
            dialog.rows = rows
            dialog.open()
        }
    }

    background: Rectangle {
        color: "white"
        radius: ScreenAdapter.radius(20)
    }

    contentItem: ColumnLayout {
        spacing: 0

        Label {
            objectName: "permissionDialogTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: ScreenAdapter.h(40)
            text: "权限申请"
            color: "#333333"
            font.pixelSize: Math.round(ScreenAdapter.sp(34))
            font.bold: true
        }

        Repeater {
            model: dialog.rows

            delegate: RowLayout {
                id: requestRow

                required property var modelData

                Layout.fillWidth: true
                Layout.topMargin: ScreenAdapter.h(30)
                Layout.leftMargin: ScreenAdapter.w(40)
                Layout.rightMargin: ScreenAdapter.w(40)
                spacing: ScreenAdapter.w(20)

                Image {
                    Layout.preferredWidth: Math.round(ScreenAdapter.w(60))
                    Layout.preferredHeight: Math.round(ScreenAdapter.w(60))
                    Layout.alignment: Qt.AlignTop
                    visible: (requestRow.modelData.icon || "").length > 0
                    source: requestRow.modelData.icon || ""
                    fillMode: Image.PreserveAspectFit
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: ScreenAdapter.h(6)

                    Label {
                        objectName: "permissionRowTitle"
                        Layout.fillWidth: true
                        text: requestRow.modelData.title || ""
                        color: "#333333"
                        font.pixelSize: Math.round(ScreenAdapter.sp(30))
                        wrapMode: Label.Wrap
                    }
                    Label {
                        objectName: "permissionRowSubtitle"
                        Layout.fillWidth: true
                        text: requestRow.modelData.subtitle || ""
                        color: "#999999"
                        font.pixelSize: Math.round(ScreenAdapter.sp(26))
                        wrapMode: Label.Wrap
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: ScreenAdapter.w(40)
            spacing: ScreenAdapter.w(30)

            Button {
                objectName: "permissionCancelButton"
                Layout.fillWidth: true
                Layout.preferredHeight: ScreenAdapter.h(80)
                text: "取消"
                onClicked: dialog.reply(false)
                contentItem: Text {
                    text: "取消"
                    color: "#333333"
                    font.pixelSize: Math.round(ScreenAdapter.sp(30))
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    color: "#F2F2F2"
                    radius: ScreenAdapter.radius(15)
                }
            }

            Button {
                objectName: "permissionConfirmButton"
                Layout.fillWidth: true
                Layout.preferredHeight: ScreenAdapter.h(80)
                text: "确定"
                onClicked: dialog.reply(true)
                contentItem: Text {
                    text: "确定"
                    color: "#FFE286"
                    font.pixelSize: Math.round(ScreenAdapter.sp(30))
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    color: "#333333"
                    radius: ScreenAdapter.radius(15)
                }
            }
        }
    }
}
