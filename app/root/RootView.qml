import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Controls.Material
import Telmora

// The root view: the page stack driven by the router, with the toast, notice and loading overlay
// above every page. Light theme only, aqua-blue accent.
Item {
    id: root
    anchors.fill: parent

    readonly property string title: "Telmora远程控制"

    Rectangle {
        anchors.fill: parent
        color: "#F4F8F9"
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent

        property string nextTransition: ""

        pushEnter: nextTransition === "downToUp" ? downToUpEnter : fadeEnter
        pushExit: fadeExit
        popEnter: fadeEnter
        popExit: nextTransition === "downToUp" ? upToDownExit : fadeExit
        replaceEnter: nextTransition === "downToUp" ? downToUpEnter : fadeEnter
        replaceExit: fadeExit

        Transition {
            id: downToUpEnter
            YAnimator { from: stack.height; to: 0; duration: 250; easing.type: Easing.OutCubic }
        }
        Transition {
            id: upToDownExit
            YAnimator { from: 0; to: stack.height; duration: 250; easing.type: Easing.InCubic }
        }
        Transition {
            id: fadeEnter
            OpacityAnimator { from: 0; to: 1; duration: 200 }
        }
        Transition {
            id: fadeExit
            OpacityAnimator { from: 1; to: 0; duration: 200 }
        }
    }

    // Transitions of the pages that are open, so a pop plays the reverse of its push.
    property var openTransitions: []

    Connections {
        target: router
        function onPushRequested(scope, page, properties, transition) {
            stack.nextTransition = transition
            const item = stack.push(page, properties)
            root.openTransitions.push(transition)
            if (item)
                router.attachPage(scope, item)
        }
        function onReplaceAllRequested(scope, page, properties, transition) {
            stack.nextTransition = transition
            const item = stack.depth > 0 ? stack.replace(null, page, properties)
                                         : stack.push(page, properties, StackView.Immediate)
            root.openTransitions = [transition]
            if (item)
                router.attachPage(scope, item)
        }
        function onPopRequested() {
            stack.nextTransition = root.openTransitions.pop() || ""
            stack.pop()
        }
    }

    ToastOverlay { id: toast; anchors.fill: parent; z: 10 }
    NoticeBar { id: notice; z: 11 }
    LoadingOverlay { id: loading; anchors.fill: parent; z: 12 }

    HostServiceWarningDialog { id: serviceWarning; service: session.hostService }
    PermissionPromptDialog { id: permissionPrompt; gate: session.permissionGate }

    // Closing the main window while the home page is shown asks first.
    property bool exitConfirmed: false
    ExitConfirmDialog {
        id: exitConfirm
        onAccepted: {
            root.exitConfirmed = true
            Window.window.close()
        }
    }
    Connections {
        target: Window.window
        function onClosing(close) {
            if (!root.exitConfirmed && router.currentRoute === "/home") {
                close.accepted = false
                exitConfirm.open()
            }
        }
    }
    // The back action on the home page asks the same question.
    Shortcut {
        sequences: [StandardKey.Back, "Esc"]
        enabled: router.currentRoute === "/home" && !exitConfirm.opened
        onActivated: exitConfirm.open()
    }

    Connections {
        target: session.hostService
        function onWarningRequested() { serviceWarning.open() }
    }
    Connections {
        target: session.permissionGate
        function onPermissionPromptRequested(flag) {
            permissionPrompt.flag = flag
            permissionPrompt.open()
        }
    }

    Connections {
        target: notifier
        function onToastRequested(text, withInfoIcon) { toast.show(text, withInfoIcon) }
        function onResultToastRequested(text) { toast.showResult(text) }
        function onSnackRequested(title, text) { notice.show(title, text) }
        function onLoadingChanged(visible) { loading.visible = visible }
    }
}
