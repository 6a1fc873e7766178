list(APPEND TM_APP_SOURCES pages/mine/MineController.cpp pages/mine/MineController.h)
