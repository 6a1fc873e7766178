import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Telmora

// The page of "/registry", in either of its modes: a new account ("注册账号") or a new password
// for an existing one ("找回密码"). The keyboard goes phone -> password -> SMS code -> SMS
// button -> consent -> "提交"; Return in the SMS-code field submits.
AppPage {
    id: page
    objectName: "registerPage"

    background: Rectangle { color: "white" }

    header: ToolBar {
        Material.background: "white"
        Material.elevation: 0
        ToolButton {
            objectName: "closeButton"
            icon.source: "../login/icons/close.svg"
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
                objectName: "titleLabel"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: ScreenAdapter.h(30)
                text: page.controller ? page.controller.title : ""
                font.pixelSize: 36
                font.weight: Font.Medium
            }

            AccountInputBox {
                objectName: "phoneRow"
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
                objectName: "passwordRow"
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
                    placeholderText: "请设置密码（6-20位数字及字母）"
                    echoMode: TextInput.Password
                    maximumLength: 20
                    background: null
                    text: page.controller ? page.controller.password : ""
                    KeyNavigation.tab: smsCodeField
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
                objectName: "smsCodeRow"
                Layout.fillWidth: true

                Image {
                    source: "../images/input_icon_safe.png"
                    Layout.preferredWidth: ScreenAdapter.w(40)
                    Layout.preferredHeight: ScreenAdapter.w(40)
                    sourceSize: Qt.size(96, 96)
                }
                TextField {
                    id: smsCodeField
                    objectName: "smsCodeField"
                    Layout.fillWidth: true
                    placeholderText: "请输入6位验证码"
                    maximumLength: 6
                    background: null
                    text: page.controller ? page.controller.smsCode : ""
                    KeyNavigation.tab: smsButton
                    KeyNavigation.backtab: passwordField
                    onTextEdited: page.controller.changeField("pin", text)
                    onAccepted: page.controller.tapSubmit()
                }
                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: ScreenAdapter.h(36)
                    color: "#D0D0D0"
                }
                Button {
                    id: smsButton
                    objectName: "smsButton"
                    flat: true
                    enabled: page.controller ? page.controller.smsButtonEnabled : false
                    text: page.controller ? page.controller.smsButtonLabel : ""
                    KeyNavigation.tab: consent
                    KeyNavigation.backtab: smsCodeField
                    onClicked: page.controller.tapSmsButton()
                }
            }

            AgreementConsentRow {
                id: consent
                Layout.fillWidth: true
                KeyNavigation.tab: submitButton
                onConsentChanged: ticked => page.controller.setAgreement(ticked)
                onAgreementRequested: page.controller.openAgreement()
            }

            PrimaryButton {
                id: submitButton
                objectName: "submitButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: ScreenAdapter.h(30)
                designWidth: 690
                label: "提交"
                tapAction: page.submit
                KeyNavigation.backtab: smsButton
                Keys.onReturnPressed: page.submit()
                Keys.onEnterPressed: page.submit()
            }

            Button {
                objectName: "loginLink"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: "已有账号，立即登录"
                onClicked: page.controller.openLogin()
            }
        }
    }

    function submit() {
        page.controller.tapSubmit()
    }
}
