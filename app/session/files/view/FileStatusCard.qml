import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Telmora

// The card at the bottom of the file manager: the last transfer, or the running selection with
// its paste and delete actions. Fixed height; its buttons sit at fixed places from its right end.
Rectangle {
    id: card
    objectName: "fileStatusCard"

    required property FileManagerPageState pageState

    height: 72
    radius: 12
    color: "#F1F4F8"
    visible: card.pageState.cardKind !== FileManagerPageState.CardNone

    BusyIndicator {
        objectName: "cardBusy"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        running: card.visible && card.pageState.cardKind === FileManagerPageState.CardInProgress
        visible: running
    }
    Label {
        x: 12
        width: 40
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        visible: card.pageState.cardKind !== FileManagerPageState.CardInProgress
        font.pixelSize: 26
        color: card.pageState.cardKind === FileManagerPageState.CardFailed ? "#D93025" : "#1A73E8"
        text: card.pageState.cardKind === FileManagerPageState.CardDone ? "✓"
            : card.pageState.cardKind === FileManagerPageState.CardFailed ? "!" : "☰"
    }
    Column {
        x: 64
        anchors.verticalCenter: parent.verticalCenter
        width: actions.x - 72
        Label {
            objectName: "cardTitle"
            width: parent.width
            elide: Text.ElideRight
            font.pixelSize: 18
            text: card.pageState.cardTitle
        }
        Label {
            objectName: "cardSubtitle"
            width: parent.width
            elide: Text.ElideRight
            font.pixelSize: 14
            color: "#5F6B7A"
            text: card.pageState.cardSubtitle
        }
    }
    Row {
        id: actions
        anchors.right: closeButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Button {
            objectName: "cardSwitch"
            width: 88
            height: 40
            flat: true
            visible: card.pageState.cardOffersSwitch
            text: "切换"
            onClicked: {
                if (card.pageState.cardKind === FileManagerPageState.CardSelected)
                    console.log("clicked")
                card.pageState.switchPane()
            }
        }
        Button {
            objectName: "cardPaste"
            width: 88
            height: 40
            flat: true
            visible: card.pageState.cardOffersPaste
            text: "粘贴"
            onClicked: card.pageState.paste()
        }
        Button {
            objectName: "cardDelete"
            width: 88
            height: 40
            flat: true
            visible: card.pageState.cardOffersDelete
            enabled: card.pageState.cardDeleteEnabled
            text: "删除"
            onClicked: card.pageState.deleteSelected()
        }
    }
    ToolButton {
        id: closeButton
        objectName: "cardClose"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        text: "✕"
        onClicked: card.pageState.closeCard()
    }
}
