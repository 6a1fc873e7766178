list(APPEND TM_APP_SOURCES
    pages/mine/MineController.cpp pages/mine/MineController.h
    pages/mine/MineRules.cpp pages/mine/MineRules.h)
list(APPEND TM_APP_QML pages/mine/MinePage.qml pages/mine/MineView.qml)
