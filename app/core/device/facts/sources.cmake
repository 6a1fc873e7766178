list(APPEND TM_APP_SOURCES
    core/device/facts/DeviceInfo.cpp core/device/facts/DeviceInfo.h
    core/device/facts/OsRelease.cpp core/device/facts/OsRelease.h
    core/device/facts/SystemFacts.cpp core/device/facts/SystemFacts.h)
