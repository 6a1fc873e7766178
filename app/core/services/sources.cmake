list(APPEND TM_APP_SOURCES
    core/services/AppServices.h
    core/services/Notifier.cpp
    core/services/Notifier.h)
