import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The upgrade prompt: the offer's title and contents, "马上升级" and "以后再说". It shows while
// the version controller holds an offer.
Dialog {
    id: dialog
    objectName: "upgradeDialog"

    property QtObject versionInfo   // VersionInfoController
    readonly property var offer: versionInfo ? versionInfo.pendingOffer : ({})
    readonly property bool pending: offer.title !== undefined

    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 320, 420)
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: pending
    title: pending ? offer.title : ""

    ColumnLayout {
        width: parent.width
        Repeater {
            model: dialog.pending ? dialog.offer.contents : []
            delegate: Label {
                required property string modelData
                objectName: "upgradeContent"
                Layout.fillWidth: true
                text: modelData
                wrapMode: Text.Wrap
            }
        }
    }

    // Plain buttons: the dialog closes when the controller lets go of the offer.
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "laterButton"
            text: "以后再说"
            flat: true
            onClicked: dialog.versionInfo.declineUpgrade()
        }
        Button {
            objectName: "upgradeNowButton"
            text: "马上升级"
            flat: true
            Layout.rightMargin: 8
            onClicked: dialog.versionInfo.acceptUpgrade()
        }
    }
}
