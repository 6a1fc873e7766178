list(APPEND TM_APP_SOURCES
    pages/notice/NoticeControllers.h
    pages/notice/NoticeRoutes.cpp pages/notice/NoticeRoutes.h)
list(APPEND TM_APP_QML pages/notice/NoticeDetailPage.qml pages/notice/NoticeListPage.qml)
