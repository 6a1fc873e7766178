list(APPEND TM_APP_SOURCES
    pages/device/this_device/ThisDeviceActions.cpp pages/device/this_device/ThisDeviceActions.h)
list(APPEND TM_APP_QML pages/device/this_device/ThisDeviceView.qml)

# The tab's icons live with the other assets of the bundle and are also built into the module
# under pages/device/this_device/icons/, where the view loads them from.
foreach(tm_this_device_icon IN ITEMS
        copy.svg device.svg key.svg refresh.svg signal_closed.svg signal_open.svg visibility.svg
        visibility_off.svg)
    set_source_files_properties(../assets/icons/this_device/${tm_this_device_icon}
        PROPERTIES QT_RESOURCE_ALIAS pages/device/this_device/icons/${tm_this_device_icon})
    list(APPEND TM_APP_RESOURCES ../assets/icons/this_device/${tm_this_device_icon})
endforeach()
