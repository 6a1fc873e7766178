import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Telmora

// The page of "/use-records": one row per recorded action (its name, the two devices, how long
// ago), or the empty state.
AppPage {
    id: page
    objectName: "useRecordsPage"

    readonly property UseRecordsController records: page.controller as UseRecordsController
    readonly property var items: page.records ? page.records.items : []

    header: AppBar {
        title: "使用记录"
        onBackRequested: router.back()
    }

    ListView {
        objectName: "useRecordRows"
        visible: page.items.length > 0
        anchors.fill: parent
        clip: true
        model: page.items
        delegate: ItemDelegate {
            required property var modelData
            width: ListView.view.width
            contentItem: RowLayout {
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "useRecordTitle"
                        text: modelData.module
                        font.pixelSize: 16
                    }
                    Label {
                        objectName: "useRecordSubtitle"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: modelData.subtitle
                        color: "#757575"
                        font.pixelSize: 13
                    }
                }
                Label {
                    objectName: "useRecordTime"
                    text: modelData.createdAt
                    color: "#9E9E9E"
                    font.pixelSize: 12
                }
            }
        }
    }

    ColumnLayout {
        objectName: "useRecordsEmpty"
        visible: page.items.length === 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 40
        spacing: 8
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.round(ScreenAdapter.w(320))
            Layout.preferredHeight: Math.round(ScreenAdapter.w(320))
            fillMode: Image.PreserveAspectFit
            source: "images/no_recode.png"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "暂无使用记录"
            color: "#9E9E9E"
        }
    }
}
