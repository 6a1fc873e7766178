import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The main screen: four tabs, switched by a navigation rail on wide windows (640 or more logical
// pixels) and by a bottom bar otherwise. The user cannot swipe between the tabs.
AppPage {
    id: page
    objectName: "homePage"

    readonly property bool wide: width >= 640
    readonly property var tabs: ["连接", "本机", "设备", "我的"]
    readonly property var tabIcons: ["icons/connect.svg", "icons/this_device.svg",
                                     "icons/devices.svg", "icons/person.svg"]


    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "navigationRail"
            visible: page.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 88
            color: Qt.rgba(1, 1, 1, 0.7)

            Column {
                anchors.top: parent.top
                anchors.topMargin: 16
                width: parent.width
                spacing: 8
                Repeater {
                    model: page.tabs
                    delegate: ItemDelegate {
                        required property int index
                        required property string modelData
                        width: parent.width
                        text: modelData
                        display: AbstractButton.TextUnderIcon
                        icon.source: page.tabIcons[index]
                        icon.width: 24
                        icon.height: 24
                        highlighted: page.controller && page.controller.currentIndex === index
                        onClicked: page.controller.switchHomeTab(index)
                    }
                }
            }
        }
        Rectangle {
            visible: page.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: "#1F000000"
        }
        StackLayout {
            objectName: "tabPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: page.controller ? page.controller.currentIndex : 0
            ConnectView {
                objectName: "connectTab"
                home: page.controller ? page.controller.home : null
                session: page.controller ? page.controller.session : null
                appState: page.controller ? page.controller.appState : null
                deviceList: page.controller ? page.controller.deviceList : null
                versionInfo: page.controller ? page.controller.versionInfo : null
                homeTabs: page.controller
            }
            ThisDeviceView {
                objectName: "thisDeviceTab"
                actions: page.controller ? page.controller.thisDevice : null
                home: page.controller ? page.controller.home : null
                session: page.controller ? page.controller.session : null
                appState: page.controller ? page.controller.appState : null
            }
            DeviceListView {
                objectName: "deviceListTab"
                deviceList: page.controller ? page.controller.deviceList : null
                session: page.controller ? page.controller.session : null
            }
            MineView {
                objectName: "mineTab"
                mine: page.controller ? page.controller.mine : null
            }
        }
    }

    footer: TabBar {
        objectName: "bottomBar"
        visible: !page.wide
        currentIndex: page.controller ? page.controller.currentIndex : 0
        Repeater {
            model: page.tabs
            delegate: TabButton {
                required property int index
                required property string modelData
                text: modelData
                display: AbstractButton.TextUnderIcon
                icon.source: page.tabIcons[index]
                icon.width: 24
                icon.height: 24
                onClicked: page.controller.switchHomeTab(index)
            }
        }
    }

    // The daily upgrade check's prompt, over every tab.
    UpgradeDialog {
        versionInfo: page.controller ? page.controller.versionInfo : null
    }
}
