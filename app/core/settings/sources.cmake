list(APPEND TM_APP_SOURCES core/settings/AppSettings.cpp core/settings/AppSettings.h)
