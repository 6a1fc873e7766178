list(APPEND TM_APP_SOURCES core/state/AppController.cpp core/state/AppController.h)
