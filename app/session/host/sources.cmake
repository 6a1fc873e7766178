list(APPEND TM_APP_SOURCES
    session/host/HostActions.cpp session/host/HostActions.h
    session/host/HostInput.h
    session/host/HostInputRules.cpp session/host/HostInputRules.h
    session/host/HostPointerReader.cpp session/host/HostPointerReader.h
    session/host/HostPointerRules.cpp session/host/HostPointerRules.h
    session/host/HostService.cpp session/host/HostService.h
    session/host/InputLibrary.cpp session/host/InputLibrary.h
    session/host/SystemCommands.cpp session/host/SystemCommands.h)
list(APPEND TM_APP_QML session/host/HostServiceWarningDialog.qml)
