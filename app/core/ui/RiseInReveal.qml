import QtQuick

// Shows its content fading in while it rises from below into place, once, when it is made.
// distanceFactor is the starting offset as a share of the content's height.
Item {
    id: root

    default property alias content: holder.data
    property real distanceFactor: 0.35
    property int duration: 800

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: root.width
        height: root.height
        opacity: 0
        transform: Translate { id: shift }
    }

    ParallelAnimation {
        running: true
        NumberAnimation {
            target: holder; property: "opacity"; from: 0; to: 1
            duration: root.duration; easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: shift; property: "y"
            from: root.height * root.distanceFactor; to: 0
            duration: root.duration; easing.type: Easing.OutCubic
        }
    }
}
