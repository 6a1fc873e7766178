import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Telmora

// One pane of the file manager: the path bar (home, the folders of the path, back, up, order)
// and the pane's folder, one row per entry, with its footer. The list stays virtual: rows are
// made only for what is on screen. Sizes are fixed (see FileManagerPage.qml).
Item {
    id: view
    objectName: "fileListView"

    required property FileManagerPageState pageState

    readonly property int pathBarHeight: 48
    readonly property int rowHeight: 64

    // The end of the path, shortly after each new listing.
    Timer {
        id: crumbScrollDelay
        interval: 200
        onTriggered: {
            crumbScroll.to = Math.max(0, crumbs.contentWidth - crumbs.width)
            crumbScroll.restart()
        }
    }
    Connections {
        target: view.pageState
        function onListingShown() { crumbScrollDelay.restart() }
    }

    Item {
        id: pathBar
        objectName: "pathBar"
        width: parent.width
        height: view.pathBarHeight

        Flickable {
            id: crumbs
            objectName: "breadcrumb"
            x: 8
            width: backButton.x - 12
            height: parent.height
            contentWidth: crumbRow.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            NumberAnimation {
                id: crumbScroll
                target: crumbs
                property: "contentX"
                duration: 200
                easing.type: Easing.OutCubic
            }

            Row {
                id: crumbRow
                height: parent.height
                spacing: 0
                ToolButton {
                    objectName: "crumbHome"
                    width: 40
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    text: "⌂"
                    font.pixelSize: 20
                    onClicked: view.pageState.openHome()
                }
                Repeater {
                    model: view.pageState.breadcrumbSegments
                    Row {
                        required property string modelData
                        required property int index
                        height: crumbRow.height
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "›"
                            font.pixelSize: 18
                            color: "#9AA0A6"
                        }
                        ToolButton {
                            objectName: "crumbSegment"
                            height: 40
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            onClicked: view.pageState.openSegment(index)
                        }
                    }
                }
            }
        }

        ToolButton {
            id: backButton
            objectName: "backButton"
            x: upButton.x - 44
            y: 4
            width: 40
            height: 40
            text: "←"
            onClicked: view.pageState.goBack()
        }
        ToolButton {
            id: upButton
            objectName: "upButton"
            x: sortButton.x - 44
            y: 4
            width: 40
            height: 40
            text: "↑"
            onClicked: view.pageState.goUp()
        }
        ToolButton {
            id: sortButton
            objectName: "sortButton"
            x: parent.width - 52
            y: 4
            width: 40
            height: 40
            text: "⇅"
            onClicked: sortMenu.open()

            Menu {
                id: sortMenu
                objectName: "sortMenu"
                x: sortButton.width + 12 - width
                y: sortButton.height + 4
                width: 160
                topPadding: 0
                bottomPadding: 0
                Repeater {
                    model: [{label: "Name", order: FileEnums.SortBy.Name},
                            {label: "Type", order: FileEnums.SortBy.Type},
                            {label: "Modified", order: FileEnums.SortBy.Modified},
                            {label: "Size", order: FileEnums.SortBy.Size}]
                    MenuItem {
                        required property var modelData
                        objectName: "sort" + modelData.label
                        height: 48
                        text: modelData.label
                        onTriggered: view.pageState.setSortOrder(modelData.order)
                    }
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "fileList"
        y: view.pathBarHeight
        width: parent.width
        height: parent.height - view.pathBarHeight
        clip: true
        model: view.pageState.entries
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            objectName: "fileRow"
            required property var modelData
            required property int index
            readonly property bool dotName: modelData.entryType === 3
            width: ListView.view.width
            height: view.rowHeight
            padding: 0
            highlighted: view.pageState.selectionRevision >= 0
                         && view.pageState.selectMode !== FileEnums.SelectMode.None
                         && view.pageState.rowSelected(row.index)
            onClicked: view.pageState.tapRow(row.index)
            onPressAndHold: view.pageState.longPressRow(row.index)

            contentItem: Item {
                Image {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    sourceSize: Qt.size(40, 40)
                    source: row.modelData.entryType <= 3 ? "icons/folder.svg" : "icons/file.svg"
                }
                Column {
                    x: 64
                    width: parent.width - 64 - 60
                    anchors.verticalCenter: parent.verticalCenter
                    Label {
                        objectName: "rowTitle"
                        width: parent.width
                        elide: Text.ElideMiddle
                        text: row.modelData.name
                    }
                    Label {
                        objectName: "rowSubtitle"
                        width: parent.width
                        visible: !row.dotName
                        font.pixelSize: 12
                        color: "#5F6B7A"
                        text: row.dotName ? "" : view.pageState.rowSubtitle(row.index)
                    }
                }
                CheckBox {
                    objectName: "rowCheck"
                    x: parent.width - 52
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    visible: !row.dotName && view.pageState.checkBoxesShown
                    checked: row.highlighted
                    onToggled: view.pageState.checkRow(row.index, checked)
                }
                ToolButton {
                    id: rowMenuButton
                    objectName: "rowMenuButton"
                    x: parent.width - 52
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    visible: !row.dotName && !view.pageState.checkBoxesShown
                    text: "⋮"
                    onClicked: rowMenu.open()

                    Menu {
                        id: rowMenu
                        objectName: "rowMenu"
                        x: rowMenuButton.width + 12 - width
                        y: rowMenuButton.height + 12
                        width: 160
                        topPadding: 0
                        bottomPadding: 0
                        MenuItem {
                            objectName: "rowMenuDelete"
                            height: 48
                            text: "删除"
                            onTriggered: view.pageState.rowMenu(row.index, "delete")
                        }
                        MenuItem {
                            objectName: "rowMenuMultiSelect"
                            height: 48
                            text: "多选"
                            onTriggered: view.pageState.rowMenu(row.index, "multi_select")
                        }
                    }
                }
            }
        }

        footer: Label {
            objectName: "listFooter"
            width: ListView.view ? ListView.view.width : 0
            height: 48
            leftPadding: 12
            verticalAlignment: Text.AlignVCenter
            color: "#5F6B7A"
            text: view.pageState.footerText
        }
    }
}
