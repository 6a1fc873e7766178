list(APPEND TM_APP_SOURCES
    pages/device/permission/DevicePermissionRoute.cpp
    pages/device/permission/DevicePermissionRoute.h
    pages/device/permission/PermissionPrompt.cpp pages/device/permission/PermissionPrompt.h)
list(APPEND TM_APP_QML
    pages/device/permission/DevicePermissionPage.qml
    pages/device/permission/DevicePermissionPanel.qml
    pages/device/permission/PermissionRequestDialog.qml)
