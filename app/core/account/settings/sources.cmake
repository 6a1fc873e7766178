list(APPEND TM_APP_SOURCES
    core/account/settings/AccountFieldRules.cpp core/account/settings/AccountFieldRules.h
    core/account/settings/AccountSettingsController.cpp
    core/account/settings/AccountSettingsController.h
    core/account/settings/AccountSettingsRoutes.cpp core/account/settings/AccountSettingsRoutes.h
    core/account/settings/DeletionNotice.cpp core/account/settings/DeletionNotice.h
    core/account/settings/EditMobileController.cpp core/account/settings/EditMobileController.h
    core/account/settings/EditNicknameController.cpp
    core/account/settings/EditNicknameController.h
    core/account/settings/EditPasswordController.cpp
    core/account/settings/EditPasswordController.h
    core/account/settings/LoginRefresh.cpp core/account/settings/LoginRefresh.h
    core/account/settings/StoredLogin.cpp core/account/settings/StoredLogin.h)
list(APPEND TM_APP_QML
    core/account/settings/AccountHeader.qml
    core/account/settings/AccountSettingsPage.qml
    core/account/settings/AccountSettingsRow.qml
    core/account/settings/DeleteAccountDialog.qml
    core/account/settings/EditMobilePage.qml
    core/account/settings/EditNicknamePage.qml
    core/account/settings/EditPasswordPage.qml
    core/account/settings/LogoutConfirmDialog.qml
    core/account/settings/PasswordEntryRow.qml)
list(APPEND TM_APP_RESOURCES
    core/account/settings/images/eye_closed.svg
    core/account/settings/images/eye_open.svg
    core/account/settings/images/line_rightrow.png
    core/account/settings/images/person.svg)
