list(APPEND TM_APP_SOURCES
    core/entry/AppMain.cpp
    core/root/AppRoot.cpp core/root/AppRoot.h
    core/root/AppRoutes.cpp core/root/AppRoutes.h
    core/root/AppServices.h
    core/root/Notifier.h)
list(APPEND TM_APP_QML
    core/root/AppPage.qml
    core/root/LoadingOverlay.qml
    core/root/NoticeBar.qml
    core/root/RootView.qml
    core/root/ToastOverlay.qml)
list(APPEND TM_APP_RESOURCES core/root/icons/info.svg)
