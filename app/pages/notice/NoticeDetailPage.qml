import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// The page of "/notice-detail": the sample notice in full.
AppPage {
    id: page
    objectName: "noticeDetailPage"

    header: AppBar {
        title: "公告详情"
        onBackRequested: router.back()
    }
    background: Rectangle { color: "white" }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: "6月6日0时至24时系统升级公告"
            color: "#333333"
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label { text: "5-30 12:00"; color: "#999999" }
        RiseInReveal {
            Layout.fillWidth: true
            Layout.preferredHeight: body.implicitHeight
            Label {
                id: body
                objectName: "noticeBody"
                width: parent.width
                text: "为提供更好的服务，我们将于6月6日0时至24时进行系统升级，升级过程中平台将无法访问，请提前做好充换电准备，若提前完成升级会及时通知大家，升级过程中给大家带来的不便敬请谅解。"
                color: "#333333"
                wrapMode: Text.Wrap
            }
        }
    }
}
