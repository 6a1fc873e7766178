list(APPEND TM_APP_SOURCES
    session/auth/ConnPwdHash.cpp session/auth/ConnPwdHash.h
    session/auth/ConnectAttemptLog.cpp session/auth/ConnectAttemptLog.h)
