import QtQuick
import QtQuick.Controls
import Telmora

// The top of the settings page: a person icon and the account name below it.
Column {
    id: header

    property string userName: "--"

    topPadding: ScreenAdapter.h(50)
    bottomPadding: ScreenAdapter.h(40)
    spacing: ScreenAdapter.h(16)

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 60
        height: 60
        source: "images/person.svg"
        sourceSize.width: 60
        sourceSize.height: 60
    }

    Label {
        objectName: "accountHeaderName"
        anchors.horizontalCenter: parent.horizontalCenter
        text: header.userName
        color: "#333333"
        font.pixelSize: Math.round(ScreenAdapter.sp(36))
    }
}
