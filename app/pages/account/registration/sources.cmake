list(APPEND TM_APP_SOURCES
    pages/account/registration/PageMethod.cpp pages/account/registration/PageMethod.h
    pages/account/registration/PeriodicTicker.h
    pages/account/registration/QtPeriodicTicker.cpp pages/account/registration/QtPeriodicTicker.h
    pages/account/registration/RegisterController.cpp pages/account/registration/RegisterController.h
    pages/account/registration/RegisterRules.cpp pages/account/registration/RegisterRules.h
    pages/account/registration/RegistrationRoute.cpp pages/account/registration/RegistrationRoute.h)
list(APPEND TM_APP_QML
    pages/account/registration/AgreementConsentRow.qml
    pages/account/registration/RegisterPage.qml)
