list(APPEND TM_APP_SOURCES
    session/commands/ChannelCommand.cpp session/commands/ChannelCommand.h
    session/commands/CommandDispatcher.cpp session/commands/CommandDispatcher.h
    session/commands/CommandRoutes.cpp session/commands/CommandRoutes.h
    session/commands/PermissionGate.cpp session/commands/PermissionGate.h)
list(APPEND TM_APP_QML session/commands/PermissionPromptDialog.qml)
