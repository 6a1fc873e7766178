list(APPEND TM_APP_SOURCES
    core/account/registry/PageMethod.cpp core/account/registry/PageMethod.h
    core/account/registry/PeriodicTicker.h
    core/account/registry/QtPeriodicTicker.cpp core/account/registry/QtPeriodicTicker.h
    core/account/registry/RegisterController.cpp core/account/registry/RegisterController.h
    core/account/registry/RegisterRules.cpp core/account/registry/RegisterRules.h
    core/account/registry/RegistryRoute.cpp core/account/registry/RegistryRoute.h)
list(APPEND TM_APP_QML
    core/account/registry/AgreementConsentRow.qml
    core/account/registry/RegisterPage.qml)
