import QtQuick
import QtQuick.Shapes

// The on-screen mouse pad, from left to right: the left button (a half disc), the upper and the
// lower middle button (wheel up and down) in a column, the right button. The page places the pad;
// dragging it reports each step so that the host pointer can follow the pad's corner.
Item {
    id: pad

    signal mouseLeftButtonClick()
    signal mouseRightButtonClick()
    signal mouseCenterUpButtonClick()
    signal mouseCenterDownButtonClick()
    signal dragStep(real dx, real dy)

    property color outlineColor: "#FFFFFF"
    property real outlineWidth: 2

    readonly property real sideWidth: 50
    readonly property real middleWidth: 33.3
    readonly property real padHeight: 100

    implicitWidth: sideWidth * 2 + middleWidth
    implicitHeight: padHeight

    DragHandler {
        id: drag

        property vector2d previous: Qt.vector2d(0, 0)

        target: null
        onActiveChanged: previous = Qt.vector2d(0, 0)
        onTranslationChanged: {
            if (!active)
                return
            const step = translation.minus(previous)
            previous = translation
            pad.dragStep(step.x, step.y)
        }
    }

    Row {
        Shape {
            objectName: "padLeftButton"
            width: pad.sideWidth
            height: pad.padHeight

            ShapePath {
                strokeColor: pad.outlineColor
                strokeWidth: pad.outlineWidth
                fillColor: "transparent"
                startX: pad.sideWidth
                startY: 0
                PathArc {
                    x: pad.sideWidth
                    y: pad.padHeight
                    radiusX: pad.sideWidth
                    radiusY: pad.padHeight / 2
                    direction: PathArc.Counterclockwise
                }
                PathLine { x: pad.sideWidth; y: 0 }
            }
            TapHandler { onTapped: pad.mouseLeftButtonClick() }
        }

        Column {
            Rectangle {
                objectName: "padUpperMiddleButton"
                width: pad.middleWidth
                height: pad.padHeight / 2
                color: "transparent"
                border.color: pad.outlineColor
                border.width: pad.outlineWidth
                TapHandler { onTapped: pad.mouseCenterUpButtonClick() }
            }
            Rectangle {
                objectName: "padLowerMiddleButton"
                width: pad.middleWidth
                height: pad.padHeight / 2
                color: "transparent"
                border.color: pad.outlineColor
                border.width: pad.outlineWidth
                TapHandler { onTapped: pad.mouseCenterDownButtonClick() }
            }
        }

        Shape {
            objectName: "padRightButton"
            width: pad.sideWidth
            height: pad.padHeight

            ShapePath {
                strokeColor: pad.outlineColor
                strokeWidth: pad.outlineWidth
                fillColor: "transparent"
                startX: 0
                startY: 0
                PathArc {
                    x: 0
                    y: pad.padHeight
                    radiusX: pad.sideWidth
                    radiusY: pad.padHeight / 2
                    direction: PathArc.Clockwise
                }
                PathLine { x: 0; y: 0 }
            }
            TapHandler { onTapped: pad.mouseRightButtonClick() }
        }
    }
}
