import QtQuick
import QtQuick.Controls
import Telmora

// The page of "/agreement": the agreement text from the server under the title its type gives.
AppPage {
    id: page
    objectName: "agreementPage"

    readonly property AgreementController agreement: page.controller as AgreementController

    header: AppBar {
        title: page.agreement ? page.agreement.title : ""
        onBackRequested: router.back()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: reveal.height + 32
        clip: true

        RiseInReveal {
            id: reveal
            x: 16
            y: 16
            width: parent.width - 32
            height: text.implicitHeight

            Label {
                id: text
                objectName: "agreementText"
                width: parent.width
                text: page.agreement ? page.agreement.content : ""
                color: "#333333"
                wrapMode: Text.Wrap
            }
        }
    }
}
