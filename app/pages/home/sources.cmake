list(APPEND TM_APP_SOURCES pages/home/HomeTabController.cpp pages/home/HomeTabController.h)
list(APPEND TM_APP_QML pages/home/HomePage.qml)
