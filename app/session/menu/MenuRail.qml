import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// One rail of the function menu: an icon and a label per entry, the selected entry marked. With
// the labels off only the selected entry shows its label.
Pane {
    id: rail
    // [{label, icon, selectedIcon, action}]
    property var entries: []
    property int selectedIndex: -1
    property bool labelsShown: true
    signal chosen(int index)

    padding: 4
    Material.elevation: 2

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        model: rail.entries
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds

        delegate: ItemDelegate {
            id: delegate
            required property var modelData
            required property int index
            readonly property bool selected: index === rail.selectedIndex
            objectName: "menuEntry_" + modelData.action
            width: ListView.view.width
            height: rail.labelsShown || selected ? 58 : 44
            highlighted: selected
            onClicked: rail.chosen(index)

            contentItem: Column {
                spacing: 2
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 24
                    height: 24
                    sourceSize: Qt.size(24, 24)
                    source: delegate.selected ? delegate.modelData.selectedIcon
                                              : delegate.modelData.icon
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    visible: rail.labelsShown || delegate.selected
                    text: delegate.modelData.label
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    color: delegate.selected ? Material.accent : Material.foreground
                }
            }
        }
    }
}
