list(APPEND TM_APP_SOURCES
    session/setup/PeerSession.h
    session/setup/SessionRules.cpp session/setup/SessionRules.h)
