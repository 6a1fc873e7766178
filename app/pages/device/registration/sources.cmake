list(APPEND TM_APP_SOURCES
    pages/device/registration/DeviceInfo.cpp pages/device/registration/DeviceInfo.h
    pages/device/registration/DeviceRegistration.cpp pages/device/registration/DeviceRegistration.h
    pages/device/registration/OsRelease.cpp pages/device/registration/OsRelease.h
    pages/device/registration/RegistrationRules.cpp pages/device/registration/RegistrationRules.h
    pages/device/registration/SystemFacts.cpp pages/device/registration/SystemFacts.h)
