import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// The area-code selector at the start of a phone row: "+86" and a drop-down arrow. A tap opens
// the sheet of area codes; choosing a line reports its index.
AbstractButton {
    id: selector
    objectName: "areaCodeSelector"

    property var areaCodes: []
    property int selectedIndex: 0

    signal areaCodeChosen(int index)

    // Not a stop of the keyboard's way through the fields.
    focusPolicy: Qt.NoFocus
    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight

    contentItem: RowLayout {
        id: content
        spacing: 0
        Label {
            objectName: "areaCodeLabel"
            text: selector.areaCodes.length > selector.selectedIndex
                  ? "+" + selector.areaCodes[selector.selectedIndex].prefix : ""
            font.pixelSize: Math.round(ScreenAdapter.sp(30))
        }
        Image {
            source: "icons/arrow_drop_down.svg"
            sourceSize: Qt.size(24, 24)
        }
    }

    onClicked: sheet.open()

    AreaCodeSheet {
        id: sheet
        parent: Overlay.overlay
        areaCodes: selector.areaCodes
        onAreaCodeChosen: index => selector.areaCodeChosen(index)
    }
}
