list(APPEND TM_APP_SOURCES
    pages/records/UseRecordRules.cpp pages/records/UseRecordRules.h
    pages/records/UseRecordsController.cpp pages/records/UseRecordsController.h
    pages/records/UseRecordsRoute.cpp pages/records/UseRecordsRoute.h)
list(APPEND TM_APP_QML pages/records/UseRecordsPage.qml)

# The empty state's picture lives with the other assets of the bundle and is also built into the
# module under pages/records/images/, where the page loads it from.
set_source_files_properties(../assets/images/no_recode.png
    PROPERTIES QT_RESOURCE_ALIAS pages/records/images/no_recode.png)
list(APPEND TM_APP_RESOURCES ../assets/images/no_recode.png)
