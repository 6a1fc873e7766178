list(APPEND TM_APP_SOURCES core/device/config/DeviceConfigStore.cpp core/device/config/DeviceConfigStore.h)
