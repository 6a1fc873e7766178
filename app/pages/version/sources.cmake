list(APPEND TM_APP_SOURCES
    pages/version/UpgradeRules.cpp pages/version/UpgradeRules.h
    pages/version/VersionInfo.cpp pages/version/VersionInfo.h
    pages/version/VersionInfoController.cpp pages/version/VersionInfoController.h
    pages/version/VersionRoutes.cpp pages/version/VersionRoutes.h)
list(APPEND TM_APP_QML pages/version/UpgradeDialog.qml pages/version/VersionInfoPage.qml)
