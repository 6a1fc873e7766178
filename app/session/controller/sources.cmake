list(APPEND TM_APP_SOURCES
    session/controller/ControlCommands.cpp
    session/controller/PeerConnectionSetup.cpp
    session/controller/SessionController.cpp session/controller/SessionController.h
    session/controller/SessionMessages.cpp
    session/controller/SessionNotices.h)
