list(APPEND TM_APP_SOURCES
    pages/home/HomeController.cpp pages/home/HomeController.h
    pages/home/HomeTabController.cpp pages/home/HomeTabController.h)
list(APPEND TM_APP_QML pages/home/HomePage.qml)
