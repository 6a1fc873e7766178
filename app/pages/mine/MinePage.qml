import QtQuick
import Telmora

// The page of "/my": the Mine view on its own.
AppPage {
    id: page
    MineView {
        anchors.fill: parent
        mine: page.controller
    }
}
