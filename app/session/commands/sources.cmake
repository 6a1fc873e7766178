list(APPEND TM_APP_SOURCES
    session/commands/ChannelCommand.cpp session/commands/ChannelCommand.h
    session/commands/CommandRoutes.cpp session/commands/CommandRoutes.h)
