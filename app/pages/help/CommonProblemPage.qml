import QtQuick
import QtQuick.Controls
import Telmora

// The page of "/common-problem": one question as the title and its answer below.
AppPage {
    id: page
    objectName: "commonProblemPage"

    readonly property CommonProblemController problem: page.controller as CommonProblemController

    header: AppBar {
        title: page.problem ? page.problem.title : ""
        onBackRequested: router.back()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: reveal.height + 32
        clip: true

        RiseInReveal {
            id: reveal
            x: 16
            y: 16
            width: parent.width - 32
            height: answer.implicitHeight

            Label {
                id: answer
                objectName: "problemContent"
                width: parent.width
                text: page.problem ? page.problem.content : ""
                color: "#333333"
                wrapMode: Text.Wrap
            }
        }
    }
}
