list(APPEND TM_APP_SOURCES
    pages/account/settings/AccountFieldRules.cpp pages/account/settings/AccountFieldRules.h
    pages/account/settings/AccountSettingsController.cpp
    pages/account/settings/AccountSettingsController.h
    pages/account/settings/AccountSettingsRoutes.cpp pages/account/settings/AccountSettingsRoutes.h
    pages/account/settings/DeletionNotice.cpp pages/account/settings/DeletionNotice.h
    pages/account/settings/EditMobileController.cpp pages/account/settings/EditMobileController.h
    pages/account/settings/EditNicknameController.cpp
    pages/account/settings/EditNicknameController.h
    pages/account/settings/EditPasswordController.cpp
    pages/account/settings/EditPasswordController.h
    pages/account/settings/LoginRefresh.cpp pages/account/settings/LoginRefresh.h
    pages/account/settings/StoredLogin.cpp pages/account/settings/StoredLogin.h)
list(APPEND TM_APP_QML
    pages/account/settings/AccountHeader.qml
    pages/account/settings/AccountSettingsPage.qml
    pages/account/settings/AccountSettingsRow.qml
    pages/account/settings/DeleteAccountDialog.qml
    pages/account/settings/EditMobilePage.qml
    pages/account/settings/EditNicknamePage.qml
    pages/account/settings/EditPasswordPage.qml
    pages/account/settings/LogoutConfirmDialog.qml
    pages/account/settings/PasswordEntryRow.qml)
list(APPEND TM_APP_RESOURCES
    pages/account/settings/images/eye_closed.svg
    pages/account/settings/images/eye_open.svg
    pages/account/settings/images/line_rightrow.png
    pages/account/settings/images/person.svg)
