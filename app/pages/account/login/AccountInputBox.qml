import QtQuick
import QtQuick.Layouts
import Telmora

// The filled, rounded box of one input row on the account pages; its children are laid out in a
// row, vertically centred.
Rectangle {
    id: box

    default property alias content: row.data

    implicitHeight: ScreenAdapter.h(98)
    radius: ScreenAdapter.radius(12)
    color: "#F5F6F8"

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: ScreenAdapter.w(24)
        anchors.rightMargin: ScreenAdapter.w(24)
        spacing: ScreenAdapter.w(16)
    }
}
