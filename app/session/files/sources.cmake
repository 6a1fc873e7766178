list(APPEND TM_APP_SOURCES session/files/FileChannelAdmission.cpp
    session/files/FileChannelAdmission.h session/files/QuickSendList.cpp
    session/files/QuickSendList.h session/files/SessionFiles.cpp session/files/SessionFiles.h
    session/files/TransferRowRules.cpp session/files/TransferRowRules.h
    session/files/TransferRows.cpp session/files/TransferRows.h)
list(APPEND TM_APP_QML session/files/TransferListPanel.qml)
