list(APPEND TM_APP_SOURCES
    core/prefs/PrefsHelper.cpp core/prefs/PrefsHelper.h
    core/prefs/StoredLoginToken.cpp core/prefs/StoredLoginToken.h)
