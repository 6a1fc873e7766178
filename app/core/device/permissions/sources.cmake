list(APPEND TM_APP_SOURCES
    core/device/permissions/DevicePermissions.cpp core/device/permissions/DevicePermissions.h)
