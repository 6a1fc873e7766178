list(APPEND TM_APP_SOURCES
    pages/home/HomeController.cpp pages/home/HomeController.h
    pages/home/HomeTabController.cpp pages/home/HomeTabController.h)
list(APPEND TM_APP_QML
    pages/home/ConnectPage.qml
    pages/home/ConnectView.qml
    pages/home/ExitConfirmDialog.qml
    pages/home/HomePage.qml)
list(APPEND TM_APP_RESOURCES
    pages/home/icons/connect.svg
    pages/home/icons/device_id.svg
    pages/home/icons/devices.svg
    pages/home/icons/person.svg
    pages/home/icons/this_device.svg)
