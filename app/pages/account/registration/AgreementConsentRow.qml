import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The consent to the user agreement and privacy policy: a box to tick, "同意" and the link text.
// Ticking reports the new state through consentChanged; a tap anywhere else on the row asks for
// the agreement page. The row keeps its own ticked state, unticked when it is made. Keyboard
// focus given to the row goes to the box.
FocusScope {
    id: row
    objectName: "consentRow"

    property bool ticked: false

    signal consentChanged(var ticked)
    signal agreementRequested()

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight

    MouseArea {
        objectName: "agreementLink"
        anchors.fill: parent
        onClicked: row.agreementRequested()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        spacing: 0

        CheckBox {
            id: box
            objectName: "consentBox"
            focus: true
            checked: row.ticked
            onToggled: {
                row.ticked = checked
                row.consentChanged(checked)
            }
        }
        Label {
            text: "同意"
            font.pixelSize: 14
        }
        Label {
            objectName: "agreementLinkText"
            text: "<用户服务协议 与隐私政策>"
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Material.color(Material.Blue, Material.ShadeA200)
        }
        Item { Layout.fillWidth: true }
    }
}
