import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// The page of "/feedback": the problem text (at most 400 characters), "手机", "Email" and "提交".
AppPage {
    id: page
    objectName: "feedbackPage"

    readonly property FeedbackController feedback: page.controller as FeedbackController

    header: AppBar {
        title: "意见反馈"
        onBackRequested: router.back()
    }
    background: Rectangle { color: "white" }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        TextArea {
            objectName: "contentField"
            Layout.fillWidth: true
            Layout.preferredHeight: font.pixelSize * 1.5 * 7
            placeholderText: "您还需要我们为您解决什么问题"
            placeholderTextColor: "#999999"
            wrapMode: TextEdit.Wrap
            background: Item {}
            text: page.feedback ? page.feedback.content : ""
            onTextChanged: {
                // The field takes no more than the limit: what goes beyond it is refused.
                if (length > 400) {
                    remove(400, length)
                    return
                }
                if (page.feedback && page.feedback.content !== text)
                    page.feedback.content = text
            }
        }
        TextField {
            objectName: "phoneField"
            Layout.fillWidth: true
            placeholderText: "手机"
            text: page.feedback ? page.feedback.phone : ""
            onTextEdited: if (page.feedback) page.feedback.phone = text
        }
        TextField {
            objectName: "emailField"
            Layout.fillWidth: true
            placeholderText: "Email"
            text: page.feedback ? page.feedback.email : ""
            onTextEdited: if (page.feedback) page.feedback.email = text
        }
        Item { Layout.fillHeight: true }
        PrimaryButton {
            objectName: "submitButton"
            Layout.alignment: Qt.AlignHCenter
            label: "提交"
            tapAction: function() { if (page.feedback) page.feedback.submit() }
        }
    }
}
