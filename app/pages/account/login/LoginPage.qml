import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The page of "/login": phone, password and image captcha, the login button, and the ways to
// registration and password retrieval. The keyboard goes phone -> password -> captcha -> button;
// Return in the captcha field logs in.
AppPage {
    id: page
    objectName: "loginPage"

    readonly property bool loginEnabled: page.controller ? page.controller.loginEnabled : false

    function submitIfEnabled() {
        if (page.loginEnabled)
            page.controller.tapLogin()
    }

    background: Rectangle { color: "white" }

    header: ToolBar {
        Material.background: "white"
        Material.elevation: 0
        ToolButton {
            objectName: "closeButton"
            icon.source: "icons/close.svg"
            Accessible.name: "关闭"
            focusPolicy: Qt.NoFocus
            onClicked: page.controller.close()
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + ScreenAdapter.h(80)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: ScreenAdapter.w(60)
            width: parent.width - 2 * ScreenAdapter.w(60)
            spacing: ScreenAdapter.h(30)

            Image {
                objectName: "logo"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: ScreenAdapter.h(40)
                Layout.preferredWidth: ScreenAdapter.w(160)
                Layout.preferredHeight: ScreenAdapter.w(160)
                source: "../images/home_logo_gray.png"
                sourceSize: Qt.size(288, 288)
                fillMode: Image.PreserveAspectFit
            }

            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: ScreenAdapter.h(30)
                text: "欢迎使用"
                font.pixelSize: 36
                font.weight: Font.Medium
            }

            AccountInputBox {
                Layout.fillWidth: true

                AreaCodeSelector {
                    areaCodes: page.controller ? page.controller.areaCodes : []
                    selectedIndex: page.controller ? page.controller.selectedAreaCode : 0
                    onAreaCodeChosen: index => page.controller.selectAreaCode(index)
                }
                TextField {
                    id: phoneField
                    objectName: "phoneField"
                    Layout.fillWidth: true
                    focus: true
                    placeholderText: "请输入手机号"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    background: null
                    text: page.controller ? page.controller.phone : ""
                    KeyNavigation.tab: passwordField
                    onTextEdited: page.controller.changeField("mobile", text)
                }
                ClearFieldIcon {
                    objectName: "phoneClearIcon"
                    visible: page.controller ? page.controller.phoneClearVisible : false
                    onTapped: page.controller.clearField("mobile")
                }
            }

            AccountInputBox {
                Layout.fillWidth: true

                Image {
                    source: "../images/lock_outline.png"
                    Layout.preferredWidth: ScreenAdapter.w(40)
                    Layout.preferredHeight: ScreenAdapter.w(40)
                    sourceSize: Qt.size(96, 96)
                }
                TextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    placeholderText: "请输入密码"
                    echoMode: TextInput.Password
                    background: null
                    text: page.controller ? page.controller.password : ""
                    KeyNavigation.tab: captchaField
                    KeyNavigation.backtab: phoneField
                    onTextEdited: page.controller.changeField("pwd", text)
                }
                ClearFieldIcon {
                    objectName: "passwordClearIcon"
                    visible: page.controller ? page.controller.passwordClearVisible : false
                    onTapped: page.controller.clearField("pwd")
                }
            }

            AccountInputBox {
                Layout.fillWidth: true

                Image {
                    source: "../images/input_icon_safe.png"
                    Layout.preferredWidth: ScreenAdapter.w(40)
                    Layout.preferredHeight: ScreenAdapter.w(40)
                    sourceSize: Qt.size(96, 96)
                }
                TextField {
                    id: captchaField
                    objectName: "captchaField"
                    Layout.fillWidth: true
                    placeholderText: "请输入6位验证码"
                    inputMethodHints: Qt.ImhDigitsOnly
                    maximumLength: 6
                    background: null
                    text: page.controller ? page.controller.captcha : ""
                    KeyNavigation.tab: loginButton
                    KeyNavigation.backtab: passwordField
                    onTextEdited: page.controller.changeField("captcha", text)
                    onAccepted: page.submitIfEnabled()
                }
                MouseArea {
                    objectName: "captchaArea"
                    Layout.preferredWidth: ScreenAdapter.w(200)
                    Layout.fillHeight: true
                    onClicked: page.controller.tapCaptcha()

                    Image {
                        objectName: "captchaImage"
                        anchors.fill: parent
                        anchors.topMargin: ScreenAdapter.h(8)
                        anchors.bottomMargin: ScreenAdapter.h(8)
                        visible: page.controller ? page.controller.captchaImage !== "" : false
                        source: page.controller ? page.controller.captchaImage : ""
                        fillMode: Image.PreserveAspectFit
                    }
                    Text {
                        visible: page.controller ? page.controller.captchaImage === "" : true
                        text: ""
                    }
                }
            }

            Button {
                id: loginButton
                objectName: "loginButton"
                Layout.fillWidth: true
                Layout.topMargin: ScreenAdapter.h(30)
                Layout.preferredHeight: ScreenAdapter.h(98)
                enabled: page.loginEnabled
                text: " 登 录 "
                font.pixelSize: 20
                topInset: 0
                bottomInset: 0
                KeyNavigation.backtab: captchaField
                Keys.onReturnPressed: page.submitIfEnabled()
                Keys.onEnterPressed: page.submitIfEnabled()
                onClicked: page.controller.tapLogin()

                contentItem: Text {
                    text: loginButton.text
                    font: loginButton.font
                    color: "#FFE286"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: ScreenAdapter.radius(15)
                    color: loginButton.enabled ? "#333333" : "#80333333"
                    border.width: loginButton.visualFocus ? 2 : 0
                    border.color: Material.accent
                }
            }

            RowLayout {
                Layout.fillWidth: true

                Button {
                    objectName: "registerLink"
                    flat: true
                    text: "注册账号"
                    onClicked: page.controller.openRegistration()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "forgetPasswordLink"
                    flat: true
                    text: "忘记密码"
                    onClicked: page.controller.openPasswordRetrieval()
                }
            }
        }
    }
}
