list(APPEND TM_APP_SOURCES
    session/files/view/ConfirmationPrompt.cpp session/files/view/ConfirmationPrompt.h
    session/files/view/FileManagerPageState.cpp session/files/view/FileManagerPageState.h
    session/files/view/FileManagerRules.cpp session/files/view/FileManagerRules.h)
list(APPEND TM_APP_QML
    session/files/view/FileManagerPage.qml
    session/files/view/FileListView.qml
    session/files/view/FileStatusCard.qml
    session/files/view/FileCreateFolderDialog.qml
    session/files/view/FileDeleteConfirmDialog.qml)
list(APPEND TM_APP_RESOURCES
    session/files/view/icons/file.svg
    session/files/view/icons/folder.svg)
