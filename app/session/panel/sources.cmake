list(APPEND TM_APP_SOURCES
    session/panel/ControlPanelModel.cpp session/panel/ControlPanelModel.h
    session/panel/ControlPanelRoute.cpp session/panel/ControlPanelRoute.h
    session/panel/VideoCover.cpp session/panel/VideoCover.h
    session/panel/VideoFit.cpp session/panel/VideoFit.h)
list(APPEND TM_APP_QML
    session/panel/ControlPanelPage.qml
    session/panel/SessionStatusPanel.qml)
# Loaded by path only, and only when the media plug-in provides its module.
list(APPEND TM_APP_RESOURCES
    session/panel/RemoteVideoView.qml
    session/panel/icons/hangup.svg
    session/panel/icons/menu.svg
    session/panel/icons/menu_open.svg)
