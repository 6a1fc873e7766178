import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The account's devices: signed out, the way to sign in; signed in, one row per device once the
// server has answered. Used by the home page's third tab and by the page of "/device-list".
Page {
    id: view
    property QtObject deviceList   // DeviceListController
    property QtObject session      // SessionController (its connection progress)

    header: AppBar {
        title: "设备列表"
        showBack: false
    }

    readonly property bool loggedIn: view.deviceList ? view.deviceList.loggedIn : false

    PrimaryButton {
        objectName: "deviceListLoginButton"
        visible: !view.loggedIn
        anchors.centerIn: parent
        label: "立即登录"
        tapAction: () => router.toNamed("/login")
    }

    ListView {
        objectName: "deviceRows"
        visible: view.loggedIn
        anchors.fill: parent
        clip: true
        spacing: 0
        model: view.loggedIn && view.deviceList ? view.deviceList.rows : []
        delegate: Item {
            id: slot
            required property var modelData
            required property int index
            width: ListView.view.width
            height: rowCard.implicitHeight + 20
            DeviceListRow {
                id: rowCard
                x: 10
                y: 10
                width: slot.width - 20
                row: slot.modelData
                progress: view.session && view.deviceList
                          && view.deviceList.selectedIndex === slot.index
                          ? view.session.progress : 0
                onTapped: view.deviceList.connectToRow(slot.index)
                onDetailsRequested: router.toNamed("/device-detail?id=" + (slot.modelData.entryId || 0))
            }
        }
    }
}
