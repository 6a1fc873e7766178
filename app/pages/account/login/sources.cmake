list(APPEND TM_APP_SOURCES
    pages/account/login/FieldRules.cpp pages/account/login/FieldRules.h
    pages/account/login/LoginController.cpp pages/account/login/LoginController.h
    pages/account/login/LoginRoute.cpp pages/account/login/LoginRoute.h
    pages/account/login/PhoneRules.cpp pages/account/login/PhoneRules.h
    pages/account/login/SignInAnswer.cpp pages/account/login/SignInAnswer.h
    pages/account/login/SignInCompletion.cpp pages/account/login/SignInCompletion.h)
list(APPEND TM_APP_QML
    pages/account/login/AccountInputBox.qml
    pages/account/login/AreaCodeSelector.qml
    pages/account/login/AreaCodeSheet.qml
    pages/account/login/ClearFieldIcon.qml
    pages/account/login/LoginPage.qml)
list(APPEND TM_APP_RESOURCES
    pages/account/login/icons/arrow_drop_down.svg
    pages/account/login/icons/close.svg)

# The pictures of the account pages (login and registration share them). They live with the other
# assets of the bundle and are also built into the module under pages/account/images/, where the
# pages load them from.
foreach(tm_account_image IN ITEMS
        home_logo_gray.png input_icon_close.png input_icon_safe.png lock_outline.png)
    set_source_files_properties(../assets/images/${tm_account_image}
        PROPERTIES QT_RESOURCE_ALIAS pages/account/images/${tm_account_image})
    list(APPEND TM_APP_RESOURCES ../assets/images/${tm_account_image})
endforeach()
