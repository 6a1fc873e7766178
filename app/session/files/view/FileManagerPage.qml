import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Telmora

// The file manager layer of the control panel: this device's or the peer's files, one pane at a
// time, with the selection, paste and delete. Every size is fixed, so the places below hold for
// a page of 1280 x 740 (x and y from the page's top-left corner, ranges inclusive of the start):
//
//   top row            y 0..56
//     side "本地"       x 12..100,   y 8..48     objectName sideLocal
//     side "远程"       x 100..188,  y 8..48     objectName sideRemote
//     create folder     x 1184..1224, y 8..48    objectName createFolderButton (this device only)
//     "more"            x 1228..1268, y 8..48    objectName moreButton
//       its menu        x 1120..1280: "多选" y 56..104, "刷新" y 104..152, "显示隐藏" y 152..200
//                       (menuSelect, menuRefresh, menuHidden)
//   path bar           y 56..104
//     home              x 8..48,     y 60..100   objectName crumbHome; segments follow it
//     back              x 1140..1180, y 60..100  objectName backButton
//     up                x 1184..1224, y 60..100  objectName upButton
//     sort              x 1228..1268, y 60..100  objectName sortButton
//       its menu        x 1120..1280: Name y 104..152, Type 152..200, Modified 200..248,
//                       Size 248..296 (sortName, sortType, sortModified, sortSize)
//   rows               first row y 104..168, each row 64 high (row i: y 104 + 64 i), until
//                       y 652; objectName fileRow; footer row 48 high after the last row
//     row menu button   x 1228..1268, row y + 12..52   objectName rowMenuButton
//       its menu        x 1120..1280 from row y + 64: "删除" 48 high, then "多选" 48 high
//     check box         the same place as the menu button   objectName rowCheck
//   status card        x 8..1272, y 660..732   objectName fileStatusCard
//     close             x 1220..1260, y 676..716   objectName cardClose
//     actions (right to left from x 1212, 88 wide, 4 apart, y 676..716):
//       selected card:  delete x 1124..1212 (cardDelete), switch x 1032..1120 (cardSwitch)
//       paste card:     paste  x 1124..1212 (cardPaste),  switch x 1032..1120 (cardSwitch)
//   dialogs            400 x 200 at x 440..840, y 270..470
//     delete question   "Ok" x 740..828, "Cancel" x 648..736, y 418..458
//                       (deleteConfirmOk, deleteConfirmCancel)
//     create folder     "确定" x 740..828, "取消" x 648..736, y 418..458, name field in the body
//                       (createFolderOk, createFolderCancel, createFolderName)
Rectangle {
    id: page
    objectName: "fileManagerPage"

    // The session's file part; its manager holds the panes.
    property QtObject files: null
    property FileTransferManager manager: page.files ? page.files.manager : null

    readonly property int topRowHeight: 56
    readonly property int cardHeight: 72

    color: "white"

    FileManagerPageState {
        id: pageState
        manager: page.manager
    }

    Component.onCompleted: pageState.open()

    // Keeps the taps on this layer from reaching the layers below.
    MouseArea {
        anchors.fill: parent
    }

    Item {
        id: topRow
        width: parent.width
        height: page.topRowHeight

        Row {
            x: 12
            y: 8
            Button {
                objectName: "sideLocal"
                width: 88
                height: 40
                checkable: true
                checked: pageState.showLocal
                highlighted: checked
                text: "本地"
                onClicked: pageState.chooseSide(true)
            }
            Button {
                objectName: "sideRemote"
                width: 88
                height: 40
                checkable: true
                checked: !pageState.showLocal
                highlighted: checked
                text: "远程"
                onClicked: pageState.chooseSide(false)
            }
        }

        ToolButton {
            objectName: "createFolderButton"
            x: moreButton.x - 44
            y: 8
            width: 40
            height: 40
            text: "+"
            font.pixelSize: 22
            visible: pageState.createFolderOffered
            enabled: pageState.createFolderOffered
            onClicked: createDialog.open()
        }
        ToolButton {
            id: moreButton
            objectName: "moreButton"
            x: parent.width - 52
            y: 8
            width: 40
            height: 40
            text: "⋯"
            font.pixelSize: 22
            onClicked: moreMenu.open()

            Menu {
                id: moreMenu
                objectName: "moreMenu"
                x: moreButton.width + 12 - width
                y: moreButton.height
                width: 160
                topPadding: 0
                bottomPadding: 0
                MenuItem {
                    objectName: "menuSelect"
                    height: 48
                    text: "多选"
                    onTriggered: pageState.toggleSelectMode(pageState.showLocal)
                }
                MenuItem {
                    objectName: "menuRefresh"
                    height: 48
                    text: "刷新"
                    onTriggered: pageState.refresh()
                }
                MenuItem {
                    objectName: "menuHidden"
                    height: 48
                    text: "显示隐藏"
                    checkable: true
                    checked: pageState.shownPane ? pageState.shownPane.location.showHidden : false
                    onTriggered: pageState.toggleHidden()
                }
            }
        }
    }

    FileListView {
        objectName: "shownPaneView"
        y: page.topRowHeight
        width: parent.width
        height: card.y - 8 - y
        pageState: pageState
    }

    FileStatusCard {
        id: card
        x: 8
        y: page.height - 8 - page.cardHeight
        width: page.width - 16
        pageState: pageState
    }

    FileCreateFolderDialog {
        id: createDialog
        onCreate: name => pageState.createFolder(name)
    }

    FileDeleteConfirmDialog {
        id: deleteDialog
        onSettled: verdict => pageState.settleConfirmation(verdict)
    }

    Connections {
        target: pageState
        function onConfirmationRequested(title, text) { deleteDialog.ask(title, text) }
    }
}
