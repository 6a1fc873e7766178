import QtQuick
import Telmora

// The page of "/connect": the connect tab on its own page, sharing the home page's controllers
// when the home page is open.
AppPage {
    id: page
    objectName: "connectPage"

    ConnectView {
        anchors.fill: parent
        home: page.controller ? page.controller.home : null
        session: page.controller ? page.controller.session : null
        appState: page.controller ? page.controller.appState : null
        deviceList: page.controller ? page.controller.deviceList : null
        versionInfo: page.controller ? page.controller.versionInfo : null
        homeTabs: page.controller
    }
}
