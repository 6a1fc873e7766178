list(APPEND TM_APP_SOURCES
    core/account/login/FieldRules.cpp core/account/login/FieldRules.h
    core/account/login/LoginController.cpp core/account/login/LoginController.h
    core/account/login/LoginRoute.cpp core/account/login/LoginRoute.h
    core/account/login/PhoneRules.cpp core/account/login/PhoneRules.h
    core/account/login/SignInAnswer.cpp core/account/login/SignInAnswer.h
    core/account/login/SignInCompletion.cpp core/account/login/SignInCompletion.h)
list(APPEND TM_APP_QML
    core/account/login/AccountInputBox.qml
    core/account/login/AreaCodeSelector.qml
    core/account/login/AreaCodeSheet.qml
    core/account/login/ClearFieldIcon.qml
    core/account/login/LoginPage.qml)
list(APPEND TM_APP_RESOURCES
    core/account/login/icons/arrow_drop_down.svg
    core/account/login/icons/close.svg)

# The pictures of the account pages (login and registration share them). They live with the other
# assets of the bundle and are also built into the module under core/account/images/, where the
# pages load them from.
foreach(tm_account_image IN ITEMS
        home_logo_gray.png input_icon_close.png input_icon_safe.png lock_outline.png)
    set_source_files_properties(../assets/images/${tm_account_image}
        PROPERTIES QT_RESOURCE_ALIAS core/account/images/${tm_account_image})
    list(APPEND TM_APP_RESOURCES ../assets/images/${tm_account_image})
endforeach()
