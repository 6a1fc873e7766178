import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One row of the about page: the label at the left, the value at the right, a thin line under
// it. The web site's value is a button that opens the site.
Item {
    id: row

    property string label
    property string value
    property QtObject about   // AboutController

    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16

        Label {
            text: row.label
            color: "#333333"
            Layout.fillWidth: true
        }
        Loader {
            sourceComponent: row.label === "官方网站" ? linkValue : textValue
        }
    }

    Component {
        id: linkValue
        Button {
            objectName: "aboutRowLink"
            flat: true
            text: row.value
            onClicked: if (row.about) row.about.openWebSite()
        }
    }
    Component {
        id: textValue
        Label {
            objectName: "aboutRowText"
            text: row.value
            color: "#666666"
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: "#EEEEEE"
    }
}
