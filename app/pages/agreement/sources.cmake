list(APPEND TM_APP_SOURCES
    pages/agreement/AgreementController.cpp pages/agreement/AgreementController.h
    pages/agreement/AgreementRoute.cpp pages/agreement/AgreementRoute.h
    pages/agreement/AgreementRules.cpp pages/agreement/AgreementRules.h)
list(APPEND TM_APP_QML pages/agreement/AgreementPage.qml)
