import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// The page of "/upgrade-version": the running version and the newest one offered.
AppPage {
    id: page
    objectName: "versionInfoPage"

    readonly property VersionInfoController versionInfo:
        page.controller as VersionInfoController

    header: AppBar {
        title: "版本信息"
        onBackRequested: router.back()
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        Label {
            objectName: "currentVersionText"
            text: page.versionInfo ? page.versionInfo.currentText : ""
            color: "#333333"
        }
        Label {
            objectName: "latestVersionText"
            text: page.versionInfo ? page.versionInfo.latestText : ""
            color: "#333333"
        }
    }
}
