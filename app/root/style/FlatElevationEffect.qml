// The Material controls' elevation effect for a renderer without shader effects. The style
// draws a raised control's background through its layer with this as the layer's effect; the
// shadow needs shaders, so here the background is drawn as it is, with a 1-px outline in the
// place of the shadow so that a raised control still stands apart from what lies behind it.
import QtQuick

Item {
    id: effect

    // The names the style sets on its effect.
    property var source
    property int elevation: 0
    property bool fullWidth: false
    property bool fullHeight: false

    readonly property Item sourceItem: source ? source.sourceItem : null

    ShaderEffectSource {
        anchors.fill: parent
        sourceItem: effect.sourceItem
    }

    Rectangle {
        anchors.fill: parent
        visible: effect.elevation > 0
        color: "transparent"
        radius: effect.sourceItem && effect.sourceItem.radius !== undefined
                ? effect.sourceItem.radius : 0
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.2)
    }
}
