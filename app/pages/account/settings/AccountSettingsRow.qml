import QtQuick
import QtQuick.Controls
import Telmora

// One row of the settings list: its label, at the right an optional value and an optional arrow,
// and a thin line below. Only rows with something to do react to a tap.
Rectangle {
    id: row

    property string label
    property string value
    property bool showArrow: false
    property bool centred: false
    property bool tappable: false

    signal tapped()

    implicitHeight: Math.round(ScreenAdapter.h(100))
    color: tap.pressed ? "#F2F2F2" : "white"
    Accessible.role: row.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: row.label

    Label {
        objectName: "rowLabel"
        anchors.verticalCenter: parent.verticalCenter
        x: row.centred ? (row.width - width) / 2 : ScreenAdapter.w(30)
        text: row.label
        color: "#333333"
        font.pixelSize: Math.round(ScreenAdapter.sp(30))
    }

    Label {
        objectName: "rowValue"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: arrow.visible ? arrow.left : parent.right
        anchors.rightMargin: arrow.visible ? ScreenAdapter.w(10) : ScreenAdapter.w(30)
        visible: row.value.length > 0
        text: row.value
        color: "#999999"
        font.pixelSize: Math.round(ScreenAdapter.sp(28))
    }

    Image {
        id: arrow
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: ScreenAdapter.w(30)
        visible: row.showArrow
        width: Math.round(ScreenAdapter.w(32))
        height: width
        source: "images/line_rightrow.png"
        fillMode: Image.PreserveAspectFit
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: ScreenAdapter.w(30)
        height: 1
        color: "#EEEEEE"
    }

    TapHandler {
        id: tap
        enabled: row.tappable
        onTapped: row.tapped()
    }
}
