list(APPEND TM_APP_SOURCES
    core/ui/DeviceIdFormat.cpp core/ui/DeviceIdFormat.h
    core/ui/DeviceIdTextController.cpp core/ui/DeviceIdTextController.h
    core/ui/ScreenAdapter.cpp core/ui/ScreenAdapter.h)
list(APPEND TM_APP_QML
    core/ui/AppBar.qml
    core/ui/AppPage.qml
    core/ui/DeviceIdField.qml
    core/ui/PrimaryButton.qml
    core/ui/RiseInReveal.qml)
list(APPEND TM_APP_RESOURCES core/ui/icons/back.svg)
