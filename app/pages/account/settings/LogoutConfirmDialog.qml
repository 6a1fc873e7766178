import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// Asks before signing out. "取消" only closes the card; "确认" closes it and signs out.
Popup {
    id: dialog

    property AccountSettingsController controller

    objectName: "logoutConfirmDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.round(ScreenAdapter.w(600))
    padding: 0

    background: Rectangle {
        color: "white"
        radius: ScreenAdapter.radius(20)
    }

    contentItem: ColumnLayout {
        spacing: 0

        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: ScreenAdapter.h(40)
            text: "温馨提示"
            color: "#333333"
            font.pixelSize: Math.round(ScreenAdapter.sp(34))
            font.bold: true
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: ScreenAdapter.h(30)
            text: "确认要退出账号吗？"
            color: "#666666"
            font.pixelSize: Math.round(ScreenAdapter.sp(30))
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: ScreenAdapter.w(40)
            spacing: ScreenAdapter.w(30)

            Button {
                objectName: "logoutCancelButton"
                Layout.fillWidth: true
                Layout.preferredHeight: ScreenAdapter.h(80)
                text: "取消"
                onClicked: dialog.close()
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
                objectName: "logoutConfirmButton"
                Layout.fillWidth: true
                Layout.preferredHeight: ScreenAdapter.h(80)
                text: "确认"
                onClicked: {
                    dialog.close()
                    // The sign-out replaces every route, this page's too: it goes last.
                    if (dialog.controller)
                        dialog.controller.logout()
                }
                contentItem: Text {
                    text: "确认"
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
