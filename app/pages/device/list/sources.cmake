list(APPEND TM_APP_SOURCES
    pages/device/list/DeviceListController.cpp pages/device/list/DeviceListController.h
    pages/device/list/DeviceListRoute.cpp pages/device/list/DeviceListRoute.h
    pages/device/list/DeviceRowRules.cpp pages/device/list/DeviceRowRules.h
    pages/device/list/RelativeTime.cpp pages/device/list/RelativeTime.h)
list(APPEND TM_APP_QML
    pages/device/list/DeviceListPage.qml
    pages/device/list/DeviceListRow.qml
    pages/device/list/DeviceListView.qml
    pages/device/list/DeviceRowCard.qml)
list(APPEND TM_APP_RESOURCES
    pages/device/list/icons/android.svg
    pages/device/list/icons/linux.svg
    pages/device/list/icons/windows.svg)
