list(APPEND TM_APP_SOURCES
    session/controller/SessionController.cpp session/controller/SessionController.h
    session/controller/SignallingEndpoints.cpp session/controller/SignallingEndpoints.h)
