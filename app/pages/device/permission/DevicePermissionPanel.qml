import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// What a controller may do with this device: one switch per flag, in the AppController's order.
// Shows nothing until the flags are loaded.
//
// A switch only asks the AppController to flip its flag and then shows whatever the controller
// holds. Android first asks the system for the camera, microphone and accessibility service; this
// build runs on desktop platforms only, where no switch raises a dialog.
Rectangle {
    id: panel

    // The AppController: its devicePermissionLoaded and devicePermissionRows ({key, label, on}).
    property QtObject appController

    readonly property bool loaded: panel.appController
                                   ? panel.appController.devicePermissionLoaded : false
    readonly property var rows: panel.loaded ? panel.appController.devicePermissionRows : []
    readonly property real horizontalPadding: ScreenAdapter.w(30)

    objectName: "devicePermissionPanel"
    color: "white"
    visible: panel.loaded
    implicitHeight: panel.loaded ? column.implicitHeight : 0

    Column {
        id: column
        x: panel.horizontalPadding
        width: panel.width - 2 * panel.horizontalPadding

        // The count is the model, so a changed flag updates the rows in place rather than
        // rebuilding them under the switch that was just clicked.
        Repeater {
            model: panel.rows.length

            delegate: RowLayout {
                id: row

                required property int index
                readonly property var entry: panel.rows[row.index] || ({})

                width: column.width
                height: Math.round(ScreenAdapter.h(100))
                spacing: ScreenAdapter.w(20)

                Label {
                    objectName: "permLabel_" + (row.entry.key || "")
                    Layout.fillWidth: true
                    text: row.entry.label || ""
                    color: "#333333"
                    font.pixelSize: Math.round(ScreenAdapter.sp(30))
                    elide: Label.ElideRight
                }

                Switch {
                    id: toggle

                    objectName: "perm_" + (row.entry.key || "")
                    Accessible.name: row.entry.label || ""
                    checked: row.entry.on === true
                    onToggled: {
                        panel.appController.requestDevicePermissionToggle(row.entry.key)
                        // The switch shows the controller's flag, whatever the click made of it.
                        toggle.checked = Qt.binding(function() { return row.entry.on === true })
                    }
                }
            }
        }
    }
}
