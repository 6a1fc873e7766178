list(APPEND TM_APP_SOURCES
    session/signalling/IceConfig.cpp session/signalling/IceConfig.h
    session/signalling/SignallingClient.cpp session/signalling/SignallingClient.h
    session/signalling/SignallingEndpoints.cpp session/signalling/SignallingEndpoints.h
    session/signalling/SignallingSocket.cpp session/signalling/SignallingSocket.h
    session/signalling/SignedMessage.cpp session/signalling/SignedMessage.h
    session/signalling/TurnRefresh.cpp session/signalling/TurnRefresh.h)
