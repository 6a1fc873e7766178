import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The chat with the peer: the conversation, newest at the bottom, and a field to write in.
// Rebuilt from the session's chat each time the layer opens; what is typed is lost on closing.
Rectangle {
    id: chatPage
    objectName: "chatPage"

    // The session's chat (SessionChat).
    property QtObject chat: null
    readonly property QtObject conversation: chatPage.chat ? chatPage.chat.conversation : null

    color: "white"

    // Writes the field's text as a message; a blank text stays in the field.
    function sendInput() {
        if (!chatPage.chat || !chatPage.chat.sendChatInput(input.text))
            return
        input.clear()
        scrollToNewest()
    }

    // The newest message is the list's origin (it grows upwards from the bottom).
    function scrollToNewest() {
        if (!messageList.visible)
            return
        const from = messageList.contentY
        messageList.positionViewAtBeginning()
        const to = messageList.contentY
        messageList.contentY = from
        scrollAnimation.from = from
        scrollAnimation.to = to
        scrollAnimation.restart()
    }

    // Nothing under the layer takes the pointer while it is shown, hovering included.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Label {
        objectName: "chatEmpty"
        anchors.centerIn: messageArea
        visible: !messageList.visible
        text: "No message here yet..."
        color: "grey"
    }

    Item {
        id: messageArea
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: inputRow.top

        ListView {
            id: messageList
            objectName: "chatList"
            anchors.fill: parent
            anchors.margins: 10
            visible: chatPage.conversation !== null && chatPage.conversation.count > 0
            clip: true
            model: chatPage.conversation
            // Row 0 is the newest message: at the bottom, where the list starts.
            verticalLayoutDirection: ListView.BottomToTop
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            NumberAnimation {
                id: scrollAnimation
                target: messageList
                property: "contentY"
                duration: 300
                easing.type: Easing.OutCubic
            }

            delegate: Item {
                id: row
                objectName: "chatRow" + index
                required property int index
                required property string content
                required property bool mine
                required property string shownAs
                required property string stickerSource
                required property bool avatarAndTime
                required property bool endsMyRun
                required property string timeText

                width: ListView.view.width
                height: body.height + (row.endsMyRun || row.avatarAndTime ? 16 : 4)

                Row {
                    id: body
                    anchors.right: row.mine ? parent.right : undefined
                    anchors.left: row.mine ? undefined : parent.left
                    spacing: 6

                    // The peer's avatar, on the newest message of a run of its messages.
                    Item {
                        visible: !row.mine
                        width: 35
                        height: 35
                        Rectangle {
                            objectName: "chatAvatar"
                            anchors.fill: parent
                            visible: row.avatarAndTime
                            radius: width / 2
                            color: "#e0e0e0"
                            Image {
                                anchors.centerIn: parent
                                width: 28
                                height: 28
                                source: "icons/person.svg"
                                sourceSize: Qt.size(28, 28)
                            }
                        }
                    }

                    Column {
                        spacing: 4

                        Loader {
                            sourceComponent: row.shownAs === "image" ? imageContent
                                           : row.shownAs === "sticker" ? stickerContent
                                                                       : textContent
                        }

                        Label {
                            objectName: "chatTime"
                            visible: row.avatarAndTime
                            text: row.timeText
                            font.italic: true
                            font.pixelSize: 11
                            color: "grey"
                        }
                    }
                }

                Component {
                    id: textContent
                    Rectangle {
                        objectName: "chatText"
                        width: 200
                        height: textLabel.implicitHeight + 20
                        radius: 8
                        color: row.mine ? "#eeeeee" : "#1a3a6b"
                        Label {
                            id: textLabel
                            anchors.fill: parent
                            anchors.margins: 10
                            text: row.content
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: row.mine ? "#1a3a6b" : "white"
                        }
                    }
                }

                Component {
                    id: imageContent
                    Item {
                        width: 200
                        height: picture.status === Image.Error ? failed.height : 200
                        Rectangle {
                            anchors.fill: parent
                            visible: picture.status === Image.Loading
                            radius: 8
                            color: "#eeeeee"
                            BusyIndicator {
                                anchors.centerIn: parent
                                running: parent.visible
                            }
                        }
                        Image {
                            id: picture
                            objectName: "chatImage"
                            anchors.fill: parent
                            visible: status === Image.Ready
                            source: row.content
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        // A picture that cannot be loaded shows its address.
                        Loader {
                            id: failed
                            active: picture.status === Image.Error
                            sourceComponent: textContent
                        }
                    }
                }

                Component {
                    id: stickerContent
                    Image {
                        objectName: "chatSticker"
                        width: 100
                        height: 100
                        source: row.stickerSource
                    }
                }
            }
        }
    }

    Item {
        id: inputRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 50

        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: "#dddddd"
        }

        TextField {
            id: input
            objectName: "chatInput"
            anchors.left: parent.left
            anchors.right: sendButton.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 10
            placeholderText: "请输入..."
            background: null
            onAccepted: chatPage.sendInput()
        }

        ToolButton {
            id: sendButton
            objectName: "chatSend"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon.source: "icons/send.svg"
            onClicked: chatPage.sendInput()
        }
    }
}
