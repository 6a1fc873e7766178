import QtQuick
import QtQuick.Controls
import Telmora

// The page of "/device-permission": the permission switches of this device. Its controller is
// the AppController.
AppPage {
    id: page
    objectName: "devicePermissionPage"

    header: AppBar {
        title: "设备权限"
        onBackRequested: router.back()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: panel.height
        boundsBehavior: Flickable.StopAtBounds

        DevicePermissionPanel {
            id: panel
            width: parent.width
            appController: page.controller
        }
    }
}
