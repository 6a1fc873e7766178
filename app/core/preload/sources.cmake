list(APPEND TM_APP_SOURCES core/preload/PreloadController.cpp core/preload/PreloadController.h)
list(APPEND TM_APP_QML core/preload/SplashPage.qml core/preload/PrivacyConsentDialog.qml)
