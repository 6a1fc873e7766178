list(APPEND TM_APP_SOURCES
    root/AppMain.cpp
    root/AppRoot.cpp root/AppRoot.h
    root/AppRoutes.cpp root/AppRoutes.h
    root/ControlsStyle.cpp root/ControlsStyle.h)
list(APPEND TM_APP_QML
    root/LoadingOverlay.qml
    root/NoticeBar.qml
    root/RootView.qml
    root/style/FlatElevationEffect.qml
    root/ToastOverlay.qml)
list(APPEND TM_APP_RESOURCES root/icons/check.svg root/icons/info.svg)
