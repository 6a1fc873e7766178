import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// The page of "/about-us": the logo, the web site, the social account, "上传日志" and the site
// registration number at the bottom.
AppPage {
    id: page
    objectName: "aboutPage"

    readonly property AboutController about: page.controller as AboutController

    header: AppBar {
        title: "关于我们"
        onBackRequested: router.back()
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 32
        spacing: 0

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 32
            source: "images/app_info_logo.png"
            sourceSize: Qt.size(ScreenAdapter.w(304), ScreenAdapter.w(304))
            Layout.preferredWidth: ScreenAdapter.w(304)
            Layout.preferredHeight: ScreenAdapter.w(304)
        }
        AboutInfoRow {
            objectName: "webSiteRow"
            Layout.fillWidth: true
            label: "官方网站"
            value: page.about ? page.about.webSite : ""
            about: page.about
        }
        AboutInfoRow {
            objectName: "socialAccountRow"
            Layout.fillWidth: true
            label: "微信"
            value: page.about ? page.about.socialAccount : ""
            about: page.about
        }
        Button {
            objectName: "uploadLogsButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            flat: true
            text: "上传日志"
            onClicked: if (page.about) page.about.startLogUpload()
        }
    }

    Label {
        objectName: "registrationNumber"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        text: page.about ? page.about.registrationNumber : ""
        color: "#999999"
        font.pixelSize: 12
    }
}
