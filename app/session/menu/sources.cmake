list(APPEND TM_APP_SOURCES session/menu/MenuActions.cpp session/menu/MenuActions.h
    session/menu/SessionMenu.cpp session/menu/SessionMenu.h)
list(APPEND TM_APP_QML session/menu/MenuRail.qml session/menu/ConfirmActionDialog.qml session/menu/VideoSettingsSheet.qml)
list(APPEND TM_APP_RESOURCES
    session/menu/icons/back.svg
    session/menu/icons/camera.svg
    session/menu/icons/chat.svg
    session/menu/icons/control.svg
    session/menu/icons/desktop.svg
    session/menu/icons/folder.svg
    session/menu/icons/folder_open.svg
    session/menu/icons/fps.svg
    session/menu/icons/home.svg
    session/menu/icons/keyboard.svg
    session/menu/icons/label.svg
    session/menu/icons/lock.svg
    session/menu/icons/mic_off.svg
    session/menu/icons/mic_on.svg
    session/menu/icons/mouse.svg
    session/menu/icons/observe.svg
    session/menu/icons/permission.svg
    session/menu/icons/power.svg
    session/menu/icons/reboot.svg
    session/menu/icons/recents.svg
    session/menu/icons/resolution.svg
    session/menu/icons/rotate.svg
    session/menu/icons/send_file.svg
    session/menu/icons/share_camera.svg
    session/menu/icons/share_screen.svg
    session/menu/icons/sound_off.svg
    session/menu/icons/sound_on.svg
    session/menu/icons/stop.svg
    session/menu/icons/switch_camera.svg
    session/menu/icons/terminal.svg
    session/menu/icons/touch.svg
)
