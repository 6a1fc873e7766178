list(APPEND TM_APP_SOURCES
    core/services/AppServices.h
    core/services/Notifier.h)
