list(APPEND TM_APP_SOURCES
    pages/about/AboutController.cpp pages/about/AboutController.h
    pages/about/AboutRoute.cpp pages/about/AboutRoute.h
    pages/about/LogUploadRules.cpp pages/about/LogUploadRules.h)
list(APPEND TM_APP_QML pages/about/AboutInfoRow.qml pages/about/AboutPage.qml)

# The pictures of the information pages live with the other assets of the bundle and are also
# built into the module beside the pages that show them.
set_source_files_properties(../assets/images/app_info_logo.png
    PROPERTIES QT_RESOURCE_ALIAS pages/about/images/app_info_logo.png)
set_source_files_properties(../assets/images/kf_common_problem.png
    PROPERTIES QT_RESOURCE_ALIAS pages/help/images/kf_common_problem.png)
list(APPEND TM_APP_RESOURCES ../assets/images/app_info_logo.png
    ../assets/images/kf_common_problem.png)
