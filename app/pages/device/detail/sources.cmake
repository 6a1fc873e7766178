list(APPEND TM_APP_SOURCES
    pages/device/detail/DeviceDetailController.cpp pages/device/detail/DeviceDetailController.h
    pages/device/detail/DeviceDetailRoute.cpp pages/device/detail/DeviceDetailRoute.h
    pages/device/detail/DeviceEditRules.cpp pages/device/detail/DeviceEditRules.h)
list(APPEND TM_APP_QML
    pages/device/detail/DeleteDeviceDialog.qml
    pages/device/detail/DeviceDetailPage.qml
    pages/device/detail/DeviceFormRow.qml)
