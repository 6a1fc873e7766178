list(APPEND TM_APP_SOURCES session/chat/ChatMessage.cpp session/chat/ChatMessage.h
    session/chat/ChatMessageModel.cpp session/chat/ChatMessageModel.h
    session/chat/ChatRules.cpp session/chat/ChatRules.h
    session/chat/SessionChat.cpp session/chat/SessionChat.h)
list(APPEND TM_APP_QML session/chat/ChatPage.qml)
list(APPEND TM_APP_RESOURCES session/chat/icons/person.svg session/chat/icons/send.svg)
