list(APPEND TM_APP_SOURCES
    pages/version/VersionInfo.cpp pages/version/VersionInfo.h
    pages/version/VersionInfoController.h)
