import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Telmora

// The page of "/preload": the slogan, and the privacy consent on the first run.
AppPage {
    id: page

    // The design-pixel scale is measured here, while the splash page is shown.
    onWidthChanged: if (width > 0 && height > 0) ScreenAdapter.init(width, height)
    onHeightChanged: if (width > 0 && height > 0) ScreenAdapter.init(width, height)

    Label {
        anchors.centerIn: parent
        text: page.controller ? page.controller.slogan : ""
        font.pixelSize: 28
        font.bold: true
        color: Material.primaryTextColor
    }

    // The dialog sits above every page: it steps aside while a page opened from it (the agreement)
    // is on top, and comes back when that page is closed.
    PrivacyConsentDialog {
        id: consent
        controller: page.controller
        visible: page.controller ? page.controller.consentDialogVisible
                                   && page.StackView.status === StackView.Active : false
    }
}
