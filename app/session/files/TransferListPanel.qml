import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Telmora

// Every quick send of this device, sent or received, oldest first: a title and below it the
// progress, the end of the transfer or, on a received row, the buttons that open the file.
//
// Sizes are fixed so that a test that clicks a 1280 x 740 window can find everything. With the
// control panel's transfer layer (ControlPanelPage.qml) shown and not scrolled, in window pixels:
//   button "选择要发送的文件" (quickSendButton)  x 24..264, y 28..76, centre (144, 52)
//   this panel                                  y 86; title "文件传输列表" y 86..126
//   row i (transferRow<i>)                      top T = 126 + 73 * i, 72 high + a 1 px separator
//   its title                                   x 24, y T+8..T+32
//   progress bar / "传输完成" / failed text     x 24, y T+40..T+64
//   "打开文件夹" (openFolderButton)             x 24..144,  y T+36..T+68, centre (84, T+52)
//   "打开文件" (openFileButton)                 x 156..276, y T+36..T+68, centre (216, T+52)
Item {
    id: panel
    objectName: "transferListPanel"

    // The quick-send list (QuickSendList).
    property var model: null
    // What opens a received file: openWithSystem(path, folder).
    property QtObject opener: null

    readonly property int titleHeight: 40
    readonly property int rowHeight: 72
    readonly property int separatorHeight: 1

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: panel.width

        Label {
            objectName: "transferListTitle"
            x: 24
            height: panel.titleHeight
            verticalAlignment: Text.AlignVCenter
            text: "文件传输列表"
            font.pixelSize: 18
            font.bold: true
        }

        Repeater {
            model: panel.model

            delegate: Item {
                id: row
                required property int index
                required property string to
                required property string path
                required property double progress
                required property bool failed
                required property bool received

                readonly property string title: TransferRows.title(row.received, row.path, row.to)
                readonly property string part: TransferRows.part(row.received, row.progress,
                                                                 row.failed, row.to)

                objectName: "transferRow" + row.index
                width: column.width
                height: panel.rowHeight + panel.separatorHeight

                Label {
                    objectName: "transferTitle"
                    x: 24
                    y: 8
                    width: row.width - 48
                    height: 24
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideMiddle
                    text: row.title
                    font.pixelSize: 15
                }

                ProgressBar {
                    objectName: "transferProgress"
                    visible: row.part === "progress"
                    x: 24
                    y: 40
                    width: row.width - 48
                    height: 24
                    from: 0
                    to: 1
                    value: row.progress
                }

                Label {
                    objectName: "transferDone"
                    visible: row.part === "done"
                    x: 24
                    y: 40
                    height: 24
                    verticalAlignment: Text.AlignVCenter
                    text: "传输完成"
                    color: "#4CAF50"
                }

                Label {
                    objectName: "transferFailed"
                    visible: row.part === "failed"
                    x: 24
                    y: 40
                    height: 24
                    verticalAlignment: Text.AlignVCenter
                    text: "传输失败"
                    color: "#F44336"
                }

                Button {
                    objectName: "openFolderButton"
                    visible: row.part === "open"
                    x: 24
                    y: 36
                    width: 120
                    height: 32
                    topInset: 0
                    bottomInset: 0
                    text: "打开文件夹"
                    onClicked: if (panel.opener) panel.opener.openWithSystem(row.title, true)
                }

                Button {
                    objectName: "openFileButton"
                    visible: row.part === "open"
                    x: 156
                    y: 36
                    width: 120
                    height: 32
                    topInset: 0
                    bottomInset: 0
                    text: "打开文件"
                    onClicked: if (panel.opener) panel.opener.openWithSystem(row.title, false)
                }

                Rectangle {
                    objectName: "transferSeparator"
                    visible: panel.model !== null && row.index < panel.model.count - 1
                    y: panel.rowHeight
                    width: row.width
                    height: panel.separatorHeight
                    color: "#E0E0E0"
                }
            }
        }
    }
}
