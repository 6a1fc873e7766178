list(APPEND TM_APP_SOURCES
    pages/device/registration/DeviceRegistration.cpp pages/device/registration/DeviceRegistration.h
    pages/device/registration/RegistrationRules.cpp pages/device/registration/RegistrationRules.h)
