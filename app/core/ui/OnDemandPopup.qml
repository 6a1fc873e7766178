import QtQuick

// A popup that no start shows: it is made the first time it is opened, so the first frame does
// not wait for it, and kept for later openings. Fills its parent, as the popup's own parent
// would, so sizes and centring that follow the parent stay the same.
Loader {
    anchors.fill: parent
    active: false

    readonly property bool opened: item !== null && item.opened

    // Opens the popup (made now if it does not exist yet) and returns it.
    function open() {
        active = true
        item.open()
        return item
    }
}
