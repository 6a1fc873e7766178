import QtQuick
import QtQuick.Controls
import Telmora

// The page of "/device-list": the account's devices on a page of their own.
AppPage {
    id: page
    objectName: "deviceListPage"

    // The app's session controller (a property of the root context).
    readonly property QtObject liveSession: session

    DeviceListView {
        anchors.fill: parent
        deviceList: page.controller
        session: page.liveSession
    }
}
