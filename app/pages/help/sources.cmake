list(APPEND TM_APP_SOURCES
    pages/help/CommonProblemController.h
    pages/help/HelpCenterController.cpp pages/help/HelpCenterController.h
    pages/help/HelpCenterRules.cpp pages/help/HelpCenterRules.h
    pages/help/HelpRoutes.cpp pages/help/HelpRoutes.h)
list(APPEND TM_APP_QML
    pages/help/CommonProblemPage.qml
    pages/help/FaqItem.qml
    pages/help/HelpCenterPage.qml)
