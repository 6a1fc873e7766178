list(APPEND TM_APP_SOURCES
    session/auth/ConnPwdHash.cpp session/auth/ConnPwdHash.h
    session/auth/ConnPwdCheck.cpp session/auth/ConnPwdCheck.h
    session/auth/ConnectAttemptRules.cpp session/auth/ConnectAttemptRules.h
    session/auth/ConnectAttemptLog.cpp session/auth/ConnectAttemptLog.h)
