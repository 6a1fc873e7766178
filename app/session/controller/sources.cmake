list(APPEND TM_APP_SOURCES
    session/controller/ControlCommands.cpp
    session/controller/HostCommands.cpp
    session/controller/HostService.cpp
    session/controller/MenuActions.cpp
    session/controller/LocalMedia.cpp
    session/controller/PeerConnectionSetup.cpp
    session/controller/SessionController.cpp session/controller/SessionController.h
    session/controller/SessionMessages.cpp
    session/controller/SessionNotices.h
    session/controller/SessionViewFlags.h
    session/controller/SignallingEndpoints.cpp session/controller/SignallingEndpoints.h)
list(APPEND TM_APP_QML session/controller/HostServiceWarningDialog.qml)
