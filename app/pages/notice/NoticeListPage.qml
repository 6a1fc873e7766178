import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The page of "/notice-list": one card per notice; each opens "/notice-detail".
AppPage {
    id: page
    objectName: "noticeListPage"

    readonly property NoticeListController list: page.controller as NoticeListController

    header: AppBar {
        title: "公告消息"
        onBackRequested: router.back()
    }

    ListView {
        objectName: "noticeCards"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        clip: true
        model: page.list ? page.list.notices : []
        delegate: ItemDelegate {
            objectName: "noticeCard"
            width: ListView.view.width
            padding: 16
            background: Rectangle { color: "white"; radius: 8 }
            onClicked: router.toNamed("/notice-detail")
            contentItem: ColumnLayout {
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: "6月6日0时至24时系统升级公告"
                    color: "#333333"
                    elide: Text.ElideRight
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: "#EEEEEE" }
                Label {
                    Layout.fillWidth: true
                    text: "为了提供更好的服务，我们将于6月6日0时至24时进行系统升级，升级过程中平台将无法访问，请…"
                    color: "#999999"
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "5-30 12:00"; color: "#999999"; Layout.fillWidth: true }
                    Label { text: "查看全文"; color: "#1E88E5" }
                }
            }
        }
    }
}
