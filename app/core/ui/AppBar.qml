// The bar at the top of a page: an optional back button and the page title. The page decides what
// "back" means by handling backRequested().
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

ToolBar {
    id: root

    property string title
    property bool showBack: true

    signal backRequested()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ToolButton {
            id: backButton
            objectName: "backButton"
            visible: root.showBack
            icon.source: "icons/back.svg"
            Accessible.name: qsTr("返回")
            // The arrow points towards where the user came from, which is the other way round in
            // right-to-left layouts.
            transform: Scale {
                origin.x: backButton.width / 2
                xScale: backButton.mirrored ? -1 : 1
            }
            onClicked: root.backRequested()
        }

        Label {
            objectName: "titleLabel"
            Layout.fillWidth: true
            // Without a back button the title keeps the standard Material keyline from the edge.
            Layout.leftMargin: root.showBack ? 0 : 16
            Layout.rightMargin: 16
            text: root.title
            font.pixelSize: Math.round(ScreenAdapter.sp(36))
            elide: Label.ElideRight
            horizontalAlignment: Qt.AlignLeft
            verticalAlignment: Qt.AlignVCenter
        }
    }
}
