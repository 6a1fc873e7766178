import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The page of "/customer-service": a greeting, the card of common questions with "换一批", and
// the button to the online help.
AppPage {
    id: page
    objectName: "helpCenterPage"

    readonly property HelpCenterController help: page.controller as HelpCenterController

    header: AppBar {
        title: "帮助中心"
        onBackRequested: router.back()
    }

    footer: Rectangle {
        color: "white"
        implicitHeight: onlineHelp.implicitHeight + 24
        PrimaryButton {
            id: onlineHelp
            objectName: "onlineHelpButton"
            anchors.centerIn: parent
            label: "在线帮助中心"
            designWidth: 296
            designHeight: 80
            tapAction: function() { if (page.help) page.help.openOnlineHelp() }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16

            Pane {
                Layout.alignment: Qt.AlignLeft
                background: Rectangle { color: "white"; radius: 12 }
                Label {
                    text: "Hi~，你是遇到以下问题了吗？"
                    color: "#333333"
                }
            }

            Pane {
                objectName: "faqCard"
                Layout.fillWidth: true
                padding: 0
                Material.elevation: 1
                background: Rectangle { color: "white"; radius: 8 }

                ColumnLayout {
                    width: parent.width
                    spacing: 0

                    RowLayout {
                        Layout.margins: 16
                        spacing: 12
                        Image {
                            source: "images/kf_common_problem.png"
                            sourceSize: Qt.size(ScreenAdapter.w(160), ScreenAdapter.w(160))
                            Layout.preferredWidth: ScreenAdapter.w(160)
                            Layout.preferredHeight: ScreenAdapter.w(160)
                        }
                        Label {
                            text: "常见问题"
                            font.bold: true
                            color: "#333333"
                            font.pixelSize: 16
                        }
                    }

                    Repeater {
                        id: shown
                        objectName: "faqItems"
                        model: page.help ? page.help.shownQuestions : []
                        // Every rebuild makes the items anew, so each set animates in again.
                        delegate: FaqItem {
                            id: faq
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            title: modelData.title
                            route: modelData.route
                            opacity: 0
                            transform: Translate { id: lift; y: 50 }
                            SequentialAnimation {
                                running: true
                                PauseAnimation { duration: faq.index * 60 }
                                ParallelAnimation {
                                    NumberAnimation {
                                        target: faq; property: "opacity"; to: 1; duration: 275
                                        easing.type: Easing.Bezier
                                        easing.bezierCurve: [0.25, 0.1, 0.25, 1.0, 1, 1]
                                    }
                                    NumberAnimation {
                                        target: lift; property: "y"; to: 0; duration: 275
                                        easing.type: Easing.Bezier
                                        easing.bezierCurve: [0.25, 0.1, 0.25, 1.0, 1, 1]
                                    }
                                }
                            }
                        }
                    }

                    Button {
                        objectName: "reshuffleButton"
                        Layout.alignment: Qt.AlignRight
                        flat: true
                        text: "换一批"
                        Material.foreground: "#2BB24C"
                        onClicked: if (page.help) page.help.reshuffle()
                    }
                }
            }
        }
    }
}
