import QtQuick
import QtQuick.Controls
import Telmora

// The page of "/edit-mobile": the current phone number and a form for a new one. The form keeps
// nothing and its button sends nothing.
AppPage {
    id: page
    objectName: "editMobilePage"

    readonly property EditMobileController mobile: page.controller as EditMobileController

    header: AppBar {
        title: "修改手机号"
        onBackRequested: router.back()
    }

    Column {
        width: parent.width
        topPadding: ScreenAdapter.h(40)
        spacing: ScreenAdapter.h(30)

        Label {
            objectName: "currentMobileLabel"
            x: ScreenAdapter.w(30)
            text: "当前手机号：" + (page.mobile ? page.mobile.userName : "--")
            color: "#333333"
            font.pixelSize: Math.round(ScreenAdapter.sp(30))
        }

        TextField {
            objectName: "newMobileField"
            width: page.width
            leftPadding: ScreenAdapter.w(30)
            placeholderText: "请输入新手机号"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            font.pixelSize: Math.round(ScreenAdapter.sp(30))
            background: Rectangle {
                y: parent.height - height
                width: parent.width
                height: 1
                color: "#DDDDDD"
            }
        }

        TextField {
            objectName: "smsCodeField"
            width: page.width
            leftPadding: ScreenAdapter.w(30)
            placeholderText: "请输入验证码"
            inputMethodHints: Qt.ImhDigitsOnly
            font.pixelSize: Math.round(ScreenAdapter.sp(30))
            background: Rectangle {
                y: parent.height - height
                width: parent.width
                height: 1
                color: "#DDDDDD"
            }
        }

        Item { width: 1; height: ScreenAdapter.h(40) }

        PrimaryButton {
            objectName: "confirmButton"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "确定"
            designWidth: 686
            // Changing the phone number is not offered yet: the button does nothing.
            tapAction: function() {}
        }
    }
}
