import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Telmora

// The bottom sheet of the area-code selector: one centred line per area code, "中国大陆(+86)".
// A tap reports the line's index and closes the sheet.
Drawer {
    id: sheet
    objectName: "areaCodeSheet"

    property var areaCodes: []

    signal areaCodeChosen(int index)

    edge: Qt.BottomEdge
    // Opened by the selector only, not by a swipe from the bottom edge.
    dragMargin: 0
    width: parent ? parent.width : 0
    height: ScreenAdapter.h(500)

    background: Item {
        clip: true
        // Rounded at the top; the lower corners reach past the bottom edge, out of sight.
        Rectangle {
            width: parent.width
            height: parent.height + radius
            radius: 10
            color: "white"
        }
    }

    ListView {
        anchors.fill: parent
        clip: true
        model: sheet.areaCodes
        delegate: ItemDelegate {
            required property int index
            required property var modelData
            objectName: "areaCodeLine" + index
            width: ListView.view.width
            contentItem: Label {
                text: modelData.cn + "(+" + modelData.prefix + ")"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: {
                sheet.areaCodeChosen(index)
                sheet.close()
            }
        }
    }
}
